#pragma once
// The board's hints part (on the GameCtrl object): the idle hand after waitTime seconds without
// a press, the hint button (one hint, or the offer of more), the show-picture and menu buttons,
// and the one-time hint offer after the first drop.
#include <functional>
#include <optional>
#include <vector>

#include "game/board/HintHand.h"
#include "platform/core/Object.h"
#include "platform/ui/runtime/Tween.h"

class GameCtrl;

class BoardHints : public engine::Component {
public:
    using PieceList = std::vector<engine::Ref<engine::GameObject>>;
    // The badge's child shown instead of the count when no hint is left.
    static constexpr const char* kVideoMark = "VideoMark";

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The idle hand at once.
    void GenTip();
    void GetTipBtnClick();
    // One hint: the leftmost tray piece (or a loose lone piece or group) goes home.
    void GetPlayerHelp();
    // What a hint takes home, as pieces.
    std::optional<PieceList> ReturnMoveList() const;
    // Reward of the hint video.
    void VideoAddTipCount();
    void GivePlayerHelpImage();
    void CheckSecondHelp();
    void ClickMenuBtn();
    void SetTipLabel();

    // The idle hand while it shows; null otherwise.
    engine::GameObject* hand() const { return tipHand.get(); }
    // True while the idle hint is on its way (the tray scrolls, or the hand loops).
    bool tipping() const { return static_cast<bool>(tipTween1) || static_cast<bool>(tipTween2); }

private:
    GameCtrl& ctrl() const;
    void GiveBtnClick();
    void GivePlayerTimeTip();
    void TipTween1();
    void ScroTipGirdMove(std::function<void()> done);
    void ThisChildTipMove(std::function<void()> done);

    engine::Ref<GameCtrl> ctrl_;
    float tipTime = 0;
    engine::Tween tipTween1;
    engine::Tween tipTween2;
    engine::Ref<engine::GameObject> tipHand;
    HintHand hand_{tipHand, tipTween2};
};
