#pragma once
// The board behind the win and help panels: the object tagged "GameCtrl". The panels reach it only
// through the few operations below, so any board component that implements IPanelBoard can stand
// in for the game's GameCtrl (a test board, another puzzle mode).
#include <optional>
#include <string>

#include "game/board/BoardWin.h"

#include "platform/core/Object.h"

class IPanelBoard {
public:
    virtual ~IPanelBoard() = default;
    // After the win panels spent one energy point: on to the next picture.
    virtual void ToNextLevel() = 0;
    // The idle hint at once.
    virtual void GenTip() = 0;
    // The hint button: spends one hint, or offers the hint video when the stock is empty.
    virtual void GetTipBtnClick() = 0;
    // Reward of the hint video.
    virtual void VideoAddTipCount() = 0;
    // The show-picture button the first-picture help points at; null when the board has none.
    virtual engine::GameObject* ShowPictureButton() { return nullptr; }
    // What the player did on this picture; none when the board does not keep it.
    virtual std::optional<PictureTotals> Totals() { return std::nullopt; }
};

class PanelBoard {
public:
    static constexpr const char* kTag = "GameCtrl";

    PanelBoard() = default;
    explicit PanelBoard(engine::GameObject* carrier) : carrier_(carrier) {}
    // The active object tagged "GameCtrl", or an empty board.
    static PanelBoard Find();

    engine::GameObject* carrier() const { return carrier_.get(); }
    // A carrier that still exists and has a board on it.
    explicit operator bool() const;

    // Each runs on the board found at the time of the call; without one it logs a warning naming
    // `who` and does nothing.
    void ToNextLevel(const std::string& who) const;
    void GenTip(const std::string& who) const;
    void GetTipBtnClick(const std::string& who) const;
    void VideoAddTipCount(const std::string& who) const;
    // The board's show-picture button, or null.
    engine::GameObject* ShowPictureButton() const;
    std::optional<PictureTotals> Totals() const;

private:
    engine::Ref<engine::GameObject> carrier_;
};
