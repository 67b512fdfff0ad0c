/*
 * Forwards the panels' requests to whichever board sits on the carrier object. WithBoard looks the
 * board up anew on each call and hands it to a callback, wrapping a plain GameCtrl in a temporary
 * adapter. The commands go through Run, which logs when no board is found, while the two queries
 * use WithBoard directly and come back empty without a log.
 */
#include "game/win/PanelBoard.h"

#include <functional>

#include "game/board/BoardHints.h"
#include "game/board/BoardWin.h"
#include "game/board/GameCtrl.h"
#include "platform/core/Log.h"
#include "platform/ui/widgets/Button.h"

namespace {

// The game's own board, seen through the panels' interface.
class GameCtrlBoard : public IPanelBoard {
public:
    // Holds only a reference, so the adapter must not outlive its GameCtrl.
    explicit GameCtrlBoard(GameCtrl& ctrl) : ctrl_(ctrl) {}
    void ToNextLevel() override { ctrl_.win().ToNextLevel(); }
    void GenTip() override { ctrl_.hints().GenTip(); }
    void GetTipBtnClick() override { ctrl_.hints().GetTipBtnClick(); }
    void VideoAddTipCount() override { ctrl_.hints().VideoAddTipCount(); }
    engine::GameObject* ShowPictureButton() override {
        return ctrl_.CurImageBtn ? ctrl_.CurImageBtn->gameObject() : nullptr;
    }
    std::optional<PictureTotals> Totals() override { return ctrl_.win().Totals(); }

private:
    GameCtrl& ctrl_;
};

// Runs `fn` on the board of `carrier`; false when there is none.
bool WithBoard(engine::GameObject* carrier, const std::function<void(IPanelBoard&)>& fn) {
    if (!carrier) return false;
    if (auto* board = carrier->GetComponent<IPanelBoard>()) {
        fn(*board);
        return true;
    }
    if (auto* ctrl = carrier->GetComponent<GameCtrl>()) {
        // The adapter dies at the end of this block, so `fn` must not keep the reference it gets.
        GameCtrlBoard board(*ctrl);
        fn(board);
        return true;
    }
    return false;
}

void Run(engine::GameObject* carrier, const std::string& who, const char* op,
         const std::function<void(IPanelBoard&)>& fn) {
    if (!WithBoard(carrier, fn))
        engine::Log::Warning(who + ": no board tagged \"" + PanelBoard::kTag + "\" for " + op + "; nothing happens");
}

}  // namespace

PanelBoard PanelBoard::Find() { return PanelBoard(engine::GameObject::FindWithTag(kTag)); }

PanelBoard::operator bool() const {
    engine::GameObject* go = carrier_.get();
    // Repeats the two lookups of WithBoard. A new kind of board has to be added in both places, or
    // GoNext, which tests this operator before paying, would refuse a board that the commands can
    // use.
    return go && (go->GetComponent<IPanelBoard>() || go->GetComponent<GameCtrl>());
}

void PanelBoard::ToNextLevel(const std::string& who) const {
    Run(carrier_.get(), who, "ToNextLevel", [](IPanelBoard& b) { b.ToNextLevel(); });
}

void PanelBoard::GenTip(const std::string& who) const {
    Run(carrier_.get(), who, "GenTip", [](IPanelBoard& b) { b.GenTip(); });
}

void PanelBoard::GetTipBtnClick(const std::string& who) const {
    Run(carrier_.get(), who, "GetTipBtnClick", [](IPanelBoard& b) { b.GetTipBtnClick(); });
}

void PanelBoard::VideoAddTipCount(const std::string& who) const {
    Run(carrier_.get(), who, "VideoAddTipCount", [](IPanelBoard& b) { b.VideoAddTipCount(); });
}

engine::GameObject* PanelBoard::ShowPictureButton() const {
    // Stays null both when there is no board and when the board has no such button.
    engine::GameObject* button = nullptr;
    WithBoard(carrier_.get(), [&](IPanelBoard& b) { button = b.ShowPictureButton(); });
    return button;
}

std::optional<PictureTotals> PanelBoard::Totals() const {
    std::optional<PictureTotals> totals;
    WithBoard(carrier_.get(), [&](IPanelBoard& b) { totals = b.Totals(); });
    return totals;
}
