#pragma once
// The autoplay's way through the screens: the start scene (a look at the settings once), the
// picture list (the first unfinished picture), full-screen ads (watched to the end) and every
// panel that can open over a screen or the board.
#include <chrono>
#include <cstdint>

#include "app/AutoplayCash.h"
#include "app/AutoplayGestures.h"

#include "app/AutoplayRun.h"
#include "platform/core/Object.h"

class GameCtrl;
class BoxReward_P;
class UIMonoBehaviour;

namespace autoplay {

class Navigator {
public:
    // How long, on the wall clock, the start scene waits for the wallet countdown's server time.
    static constexpr std::chrono::seconds kWalletWait{30};

    Navigator(Run& run, Hand& hand) : run_(run), hand_(hand) {}

    // A full-screen ad is watched to its end and closed with its own button; true while one shows.
    bool WatchAd();
    void StartScene();
    void PictureList();
    // The open panel on top, if any.
    static UIMonoBehaviour* TopPanel();
    void Panel(UIMonoBehaviour* panel);
    // The flying gift of the board, once per board; true when it was tapped now.
    bool Gift(GameCtrl& board) { return cash_.Gift(board); }
    void Forget() {
        lookingAt_ = nullptr;
        cash_.Forget();
    }

private:
    // True while the wallet countdown's server time, which may open the cash-out prompt, is out
    // (once a run: the first start scene).
    bool WalletAnswerOut();
    // True while `panel` has been open for less than a reading pause.
    bool Reading(UIMonoBehaviour* panel);
    // The reward boxes: every box is opened; out of keys, one video for three more each time
    // (tried again a little later while none is ready, given up after a few tries).
    void Boxes(BoxReward_P* boxes);

    Run& run_;
    Hand& hand_;
    bool sawSettings_ = false;
    int64_t nextVideoFrame_ = 0;  // the energy panel's video button is not pressed sooner
    CashPlayer cash_{run_, hand_};
    engine::Ref<UIMonoBehaviour> lookingAt_;
    int64_t lookUntil_ = 0;
    int64_t nextKeyVideoFrame_ = 0;
    int keyVideoTries_ = 0;
    std::chrono::steady_clock::time_point keyVideoWaitFrom_{};
    std::chrono::steady_clock::time_point energyVideoWaitFrom_{};
    bool walletSettled_ = false;
    std::chrono::steady_clock::time_point walletWaitFrom_{};
};

}  // namespace autoplay
