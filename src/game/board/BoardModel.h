#pragma once
// The rules of one board as a plain value: the cells with their homes, positions, states and cash
// kinds, the connected groups, the progress string, joining, snapping, fixing and the win. It
// knows no engine objects; GameCtrl keeps one, asks it for every rule decision and shows the
// outcome with the scene objects.
//
// Cells are (x, y), linear index y * columns + x. Positions are board-layer coordinates: the
// origin at the bottom-left of the picture area, which spans picture().x by picture().y.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/board/GirdStatus.h"
#include "platform/core/Math.h"

struct BoardCell {
    engine::Vec3 home;
    engine::Vec3 position;
    GirdStatus status = GirdStatus::GS_None;
    GirdType kind = GirdType::GT_None;
    // A cash mark the progress string holds while play ignores it (the cash layer is closed);
    // it is written back as it was read.
    GirdType mark = GirdType::GT_None;
};

// Why a progress string was refused.
enum class ProgressError { None, Empty, WrongLength, BadChar };

struct ProgressRead {
    ProgressError error = ProgressError::None;
    int at = -1;          // the offending character for BadChar
    std::string message;  // a line for the log
    explicit operator bool() const { return error == ProgressError::None; }
};

class BoardModel {
public:
    using Cells = std::vector<GirdCell>;

    static constexpr float kJoinDistance = 50;  // neighbours this close to their place join
    static constexpr float kHomeTolerance = 10; // a piece this close to its home is fixed
    static constexpr int kBoxes = 3;            // reward boxes on the key bar

    BoardModel() = default;
    // `homes` in cell order (y * columns + x); missing ones are at the origin.
    BoardModel(int columns, int rows, std::vector<engine::Vec3> homes, engine::Vec2 picture);
    // A regular grid: each home at the centre of its pitch.x x pitch.y cell.
    static BoardModel Grid(int columns, int rows, engine::Vec2 pitch);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int size() const { return columns_ * rows_; }
    engine::Vec2 picture() const { return picture_; }
    bool InGrid(GirdCell c) const { return c.x >= 0 && c.y >= 0 && c.x < columns_ && c.y < rows_; }
    int Index(GirdCell c) const { return c.y * columns_ + c.x; }
    GirdCell CellAt(int index) const { return {index % columns_, index / columns_}; }

    // Every accessor below takes a cell inside the grid.
    const BoardCell& cell(GirdCell c) const { return cells_[Slot(c)]; }
    GirdStatus status(GirdCell c) const { return cell(c).status; }
    GirdType kind(GirdCell c) const { return cell(c).kind; }
    engine::Vec3 home(GirdCell c) const { return cell(c).home; }
    engine::Vec3 position(GirdCell c) const { return cell(c).position; }
    void SetStatus(GirdCell c, GirdStatus s) { cells_[Slot(c)].status = s; }
    void SetKind(GirdCell c, GirdType k) { cells_[Slot(c)].kind = k; }
    void SetPosition(GirdCell c, engine::Vec3 p) { cells_[Slot(c)].position = p; }
    void SetHome(GirdCell c, engine::Vec3 h) { cells_[Slot(c)].home = h; }
    float joinDistance() const { return joinDistance_; }
    void SetJoinDistance(float d) { joinDistance_ = d; }

    // ---- groups ----
    const std::vector<Cells>& groups() const { return groups_; }
    // Groups as the caller lists them (each cell in at most one group, two or more members).
    void SetGroups(std::vector<Cells> groups) { groups_ = std::move(groups); }
    // The first group holding `c`, or -1.
    int GroupIndex(GirdCell c) const;
    // The group of `c`, or `c` alone.
    Cells GroupOrSelf(GirdCell c) const;

    // ---- joining ----
    // Loose neighbours of `members`, for each member in order and each side in the order
    // up, down, right, left; each once, none of the members.
    Cells JoinCandidates(const Cells& members) const;
    struct Join {
        GirdCell with;  // the neighbour joined
        Cells moved;    // cells whose position changed (aligned exactly with it)
        Cells front;    // the joined group, in the order its pieces go to the front
    };
    // Joins the first candidate that lies within the join distance of its place relative to the
    // first member; at most one join. Positions and groups change; nothing when none is close.
    std::optional<Join> JoinOne(const Cells& members);

    // ---- snapping ----
    bool InPicture(engine::Vec3 q) const;
    // The cell among from..to (inclusive) whose home is nearest to q; ties go to the cell met
    // first, x outer. None when the range is empty.
    std::optional<GirdCell> NearestHome(engine::Vec3 q, GirdCell from, GirdCell to) const;
    // How far the pressed piece lies from the nearest home; none when it lies outside the picture.
    std::optional<engine::Vec2> SnapDelta(GirdCell pressed) const;
    // The same for a group that must land on the board: only homes that keep every member of the
    // group of `pressed` on the grid count (its own home when none does).
    engine::Vec2 OntoBoardDelta(GirdCell pressed) const;

    // ---- fixing and the win ----
    // True when a member on the board lies within the home tolerance of its home.
    bool AnyAtHome(const Cells& members) const;
    struct Fix {
        int32_t reward = 0;  // 1 PayPal, 2 Amazon, 0 none (PayPal wins)
        int fromTray = 0;    // members that were still in the tray
    };
    // Fixes every member at its home and drops the group of the first member.
    Fix FixAtHome(const Cells& members);
    int PlacedCount() const;
    bool Won() const { return PlacedCount() == size() && size() > 0; }
    bool LastOneLeft() const { return PlacedCount() == size() - 1; }
    // What a hint takes home: the first loose lone cell (x outer), else a group led by a loose piece.
    std::optional<Cells> HintTarget() const;
    // The first cell, x outer, on the board but not fixed, without a cash icon.
    std::optional<GirdCell> FirstLooseWithoutIcon() const;

    // ---- keeping pieces reachable ----
    struct Pull {
        GirdCell cell;
        engine::Vec2 correction;
    };
    // Of the given canvas positions, the one lying farthest outside [low, high] and the move
    // that brings it back; the first of equals wins.
    static std::optional<Pull> FarthestOutside(const std::vector<std::pair<GirdCell, engine::Vec2>>& at,
                                               engine::Vec2 low, engine::Vec2 high);

    // ---- the key bar ----
    // The step of the key bar after `placed` of `total` cells: 0 .. kBoxes.
    static int BoxStep(int32_t placed, int total);
    // Boxes (1 .. kBoxes) that open going from the count shown last to `now`; each opens once.
    static std::vector<int> BoxesToOpen(int32_t shown, int32_t now, int total);
    // The count the bar remembers as shown after `now`.
    static int32_t ShownAfter(int32_t shown, int32_t now, int total) { return shown < total ? now : shown; }

    // ---- the progress string ----
    // One character per cell: '0' plain, '1' placed, '2' PayPal, '3' Amazon. Reading sets placed
    // cells fixed at home and the others in the tray, and drops the groups; a refused string
    // changes nothing. Without `cashKinds` the marks are kept for writing but are no kinds.
    ProgressRead ReadProgress(std::string_view s, bool cashKinds = true);
    std::string WriteProgress() const;
    // The same checks without a board.
    static ProgressRead CheckProgress(std::string_view s, int cells);

private:
    size_t Slot(GirdCell c) const { return static_cast<size_t>(Index(c)); }

    int columns_ = 0, rows_ = 0;
    engine::Vec2 picture_;
    float joinDistance_ = kJoinDistance;
    std::vector<BoardCell> cells_;
    std::vector<Cells> groups_;
};
