#pragma once
#include <chrono>
// The autoplay on the cash layer: it collects the rewards offered (a collect panel that asks for a
// video gets its video watched, every third offer is declined), closes the wallet tip, and taps
// the flying gift once per board.
#include <cstdint>

#include "app/AutoplayGestures.h"
#include "app/AutoplayRun.h"
#include "platform/core/Object.h"

class GameCtrl;
class UIMonoBehaviour;

namespace autoplay {

class CashPlayer {
public:
    // How long a panel that asks for a video waits for one to load before collect is tapped
    // anyway (the panel then says "no ads"). The network loads its videos in real time, far
    // slower than a headless run's frames, so this is wall-clock time.
    static constexpr std::chrono::seconds kVideoWait{20};

    CashPlayer(Run& run, Hand& hand) : run_(run), hand_(hand) {}

    // True when `panel` is a cash panel (it was handled or is waited on).
    bool Panel(UIMonoBehaviour* panel);
    // True when the flying gift of `board` was tapped now.
    bool Gift(GameCtrl& board);
    void Forget() {
        offer_ = nullptr;
        giftBoard_ = nullptr;
    }

    int64_t offers() const { return offers_; }

private:
    Run& run_;
    Hand& hand_;
    engine::Ref<UIMonoBehaviour> offer_;  // the collect panel being answered
    bool decline_ = false;                // its answer
    std::chrono::steady_clock::time_point offerTime_{};  // when it opened
    int64_t offers_ = 0;
    engine::Ref<GameCtrl> giftBoard_;     // the board whose gift was tapped
};

}  // namespace autoplay
