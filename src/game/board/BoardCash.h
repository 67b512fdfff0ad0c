#pragma once
// The board's cash part (on the GameCtrl object): the cash icons on tray pieces, the next PayPal
// icon after every nextPPCount fixed pieces, the key bar and its boxes, and the reward of a
// fixed cash cell through the ad controller.
#include <cstdint>
#include <functional>

#include "game/board/GirdStatus.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"

class GameCtrl;

class BoardCash : public engine::Component {
public:
    void Awake() override;

    engine::GameObject* GenPPIconOrAmIcon(engine::GameObject* parent, GirdType type);
    // The cell the next icon goes to: the leftmost plain tray piece, else a loose plain one;
    // (-1, -1) when there is none.
    GirdCell GetNextIconPos() const;
    void GenNextPPIcon();
    void ShowBoxKeyImage();
    // Switches the key bar on as the board appears, so it does not pop in after the build.
    void ShowKeyBarAtStart();
    // Pieces fixed: they count towards the next icon while the cash layer is open.
    void CountFixed(int32_t pieces);
    // Game seconds between a cash piece's snap and its reward: the sparkle shows before a panel
    // covers the board. The board takes no input meanwhile.
    static constexpr float kSnapBeatSeconds = 0.45f;
    // The reward of `kind` (1 PayPal, 2 Amazon) through the ad controller after the snap's beat,
    // then `then`; 0: `then` at once.
    void RewardThen(int32_t kind, std::function<void()> then);

    // Pieces fixed since the last icon.
    int32_t fixedSinceIcon() const { return curSuccCount; }
    // The placed count the key bar shows.
    int32_t shownKeys() const { return key; }

private:
    GameCtrl& ctrl() const;
    void GenBoxTween();
    void GenBoxKeyFpx(engine::GameObject* box);
    void OpenBox(int index);
    engine::Routine RewardAfterBeat(int32_t kind, std::function<void()> then);

    engine::Ref<GameCtrl> ctrl_;
    int32_t key = 0;
    int32_t curSuccCount = 0;
};
