#pragma once
// Reads the live board the way a player sees it: the controller's own model (states, cash kinds,
// homes, groups) and where things are on screen. The autoplay and the board tests look at the
// board through it. The pieces it hands out are the board's own; a probe is read and used within
// one frame.
#include <optional>
#include <vector>

#include "game/board/BoardModel.h"
#include "game/board/GirdStatus.h"
#include "platform/core/Math.h"

class GameCtrl;
class GirdItem;

class BoardProbe {
public:
    explicit BoardProbe(const GameCtrl& ctrl);
    // The board of the running scene (tagged "GameCtrl"), if there is one.
    static GameCtrl* FindBoard();

    const GameCtrl& ctrl() const { return ctrl_; }
    // The board's model, as it is now.
    const BoardModel& board() const;

    GirdItem* Item(GirdCell cell) const;
    // Pieces in a state, x outer.
    std::vector<GirdItem*> With(GirdStatus status) const;
    int Count(GirdStatus status) const;
    // The pieces of the tray slots, left to right (the last slot is the leftmost).
    std::vector<GirdItem*> TrayLeftToRight() const;
    // The cells of the group holding `cell`, or the cell alone.
    BoardModel::Cells Cluster(GirdCell cell) const { return board().GroupOrSelf(cell); }
    bool InGroup(GirdCell cell) const { return board().GroupIndex(cell) >= 0; }
    // Pieces joined to another, summed over the groups: a join adds one.
    int Links() const;

    // ---- on screen (pixels, y up) ----
    static engine::Vec2 At(const GirdItem* item);
    engine::Vec2 HomeOnScreen(GirdCell cell) const;
    // A point of the board layer (the picture area's coordinates).
    engine::Vec2 BoardToScreen(engine::Vec2 local) const;
    // A point of the canvas the board lies on (origin at its centre).
    engine::Vec2 CanvasToScreen(engine::Vec2 canvas) const;
    // Screen pixels per canvas unit.
    float Scale() const;
    engine::Rect TrayView() const;
    // A point of the piece that the pointer would hit, if any.
    static std::optional<engine::Vec2> Grip(const GirdItem* item);

private:
    const GameCtrl& ctrl_;
};
