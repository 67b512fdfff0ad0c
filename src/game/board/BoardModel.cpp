/*
 * Holds the board's rules as plain data, with a linear scan wherever a cell or group is looked up.
 * A progress string sets the cells' states; after that a drop is typically measured by SnapDelta
 * or OntoBoardDelta, joined by JoinOne and fixed by FixAtHome. The snapping methods only return a
 * shift, so the caller must move the pieces and store the new positions. Groups live in one list
 * beside the cells, and their indices shift when a group is erased, so an index is good only until
 * the next change.
 */
#include "game/board/BoardModel.h"

#include <algorithm>

using engine::Vec2;
using engine::Vec3;

namespace {
// The plain distance in x and y, not its square, so it compares directly with the tolerances; z is
// ignored.
float Distance2(Vec3 a, Vec3 b) { return Vec2::Distance(a.xy(), b.xy()); }
bool Contains(const BoardModel::Cells& list, GirdCell c) { return std::find(list.begin(), list.end(), c) != list.end(); }
}  // namespace

// Negative sizes become 0 and give an empty board. Surplus homes are ignored, and each piece
// starts at its home.
BoardModel::BoardModel(int columns, int rows, std::vector<Vec3> homes, Vec2 picture)
    : columns_(std::max(columns, 0)), rows_(std::max(rows, 0)), picture_(picture) {
    cells_.resize(static_cast<size_t>(columns_ * rows_));
    for (size_t i = 0; i < cells_.size() && i < homes.size(); ++i) cells_[i].home = cells_[i].position = homes[i];
}

BoardModel BoardModel::Grid(int columns, int rows, Vec2 pitch) {
    std::vector<Vec3> homes;
    // Rows are the outer loop to match the order y * columns + x. With a pitch of 100 x 100, cell
    // (2, 0) gets its home at (250, 50).
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            homes.emplace_back((static_cast<float>(x) + 0.5f) * pitch.x, (static_cast<float>(y) + 0.5f) * pitch.y, 0.0f);
    return BoardModel(columns, rows, std::move(homes),
                      {pitch.x * static_cast<float>(columns), pitch.y * static_cast<float>(rows)});
}

// ---- groups ----

int BoardModel::GroupIndex(GirdCell c) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (Contains(groups_[i], c)) return static_cast<int>(i);
    return -1;
}

// A cell outside the grid that is in no group gives an empty list, not itself.
BoardModel::Cells BoardModel::GroupOrSelf(GirdCell c) const {
    const int i = GroupIndex(c);
    if (i >= 0) return groups_[static_cast<size_t>(i)];
    if (!InGrid(c)) return {};
    return {c};
}

// ---- joining ----

BoardModel::Cells BoardModel::JoinCandidates(const Cells& members) const {
    static constexpr GirdCell kSides[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    Cells out;
    for (const GirdCell& m : members)
        for (const GirdCell& d : kSides) {
            const GirdCell n{m.x + d.x, m.y + d.y};
            // A neighbour can border two members; the search in `out` keeps it from being listed
            // twice.
            if (!InGrid(n) || Contains(out, n) || Contains(members, n)) continue;
            // Pieces in the tray or fixed at home never join.
            if (status(n) == GirdStatus::GS_Move) out.push_back(n);
        }
    return out;
}

// Measures closeness by displacement from home. Say the homes are (50, 50) and (150, 50), the
// dropped piece lies at (80, 50) and its neighbour at (200, 50): the neighbour's place relative to
// the piece is (180, 50), 20 away and within 50, so they join. The dropped piece then takes the
// neighbour's displacement and moves to (100, 50). `members` should be the complete group of its
// first cell, since only that cell's displacement is measured.
std::optional<BoardModel::Join> BoardModel::JoinOne(const Cells& members) {
    if (members.empty() || !InGrid(members.front())) return std::nullopt;
    const GirdCell first = members.front();
    // The displacement of the dropped pieces from their homes.
    const Vec3 off = position(first) - home(first);
    for (const GirdCell& c : JoinCandidates(members)) {
        if (Distance2(home(c) + off, position(c)) > joinDistance_) continue;
        Join join;
        join.with = c;
        const int mine = GroupIndex(first);
        const int theirs = GroupIndex(c);
        const Vec3 cOff = position(c) - home(c);
        // The dropped side moves and the neighbour stays put. Each member is placed from its own
        // home plus the same displacement, which makes the group line up exactly.
        if (mine >= 0) {
            Cells& own = groups_[static_cast<size_t>(mine)];
            for (const GirdCell& m : own) {
                SetPosition(m, home(m) + cOff);
                join.moved.push_back(m);
            }
            if (theirs >= 0) {
                Cells& their = groups_[static_cast<size_t>(theirs)];
                // The neighbour's group takes over the dropped one. Both the insertion and the
                // copy into `front` must precede the erase, which invalidates `own` and may shift
                // `their`.
                their.insert(their.end(), own.begin(), own.end());
                join.front = their;
                groups_.erase(groups_.begin() + mine);
            } else {
                own.push_back(c);
                join.front = own;
            }
        } else {
            SetPosition(first, home(first) + cOff);
            join.moved.push_back(first);
            if (theirs >= 0) {
                Cells& their = groups_[static_cast<size_t>(theirs)];
                their.push_back(first);
                join.front = their;
            } else {
                join.front = {first, c};
                groups_.push_back(join.front);
            }
        }
        return join;
    }
    return std::nullopt;
}

// ---- snapping ----

bool BoardModel::InPicture(Vec3 q) const {
    // The left and bottom edges belong to the picture, the right and top edges do not.
    return q.x >= 0 && q.y >= 0 && q.x < picture_.x && q.y < picture_.y;
}

std::optional<GirdCell> BoardModel::NearestHome(Vec3 q, GirdCell from, GirdCell to) const {
    std::optional<GirdCell> best;
    float bestDistance = 0;
    // The range is cut to the grid, so callers may pass bounds beyond it. Only a strictly smaller
    // distance replaces the best, which keeps the first of equals.
    for (int x = std::max(from.x, 0); x <= to.x && x < columns_; ++x)
        for (int y = std::max(from.y, 0); y <= to.y && y < rows_; ++y) {
            const float d = Distance2(q, home({x, y}));
            if (!best || d < bestDistance) {
                best = GirdCell{x, y};
                bestDistance = d;
            }
        }
    return best;
}

std::optional<Vec2> BoardModel::SnapDelta(GirdCell pressed) const {
    if (!InGrid(pressed)) return std::nullopt;
    const Vec3 q = position(pressed);
    if (!InPicture(q)) return std::nullopt;
    const std::optional<GirdCell> nearest = NearestHome(q, {0, 0}, {columns_ - 1, rows_ - 1});
    // Position minus home, so the caller subtracts it: from (130, 70) to a home at (150, 50) the
    // result is (-20, 20).
    return q.xy() - (nearest ? home(*nearest) : Vec3{}).xy();
}

Vec2 BoardModel::OntoBoardDelta(GirdCell pressed) const {
    if (!InGrid(pressed)) return {};
    // The shift (in cells) from each member's own cell must keep every member on the grid.
    int minX = 0, maxX = columns_ - 1, minY = 0, maxY = rows_ - 1;
    // Each member narrows the cells the pressed piece may take. On 4 columns with (1, 1) pressed,
    // a member at (0, 1) raises minX to 1 and one at (2, 1) lowers maxX to 2, leaving columns 1
    // and 2.
    for (const GirdCell& m : GroupOrSelf(pressed)) {
        minX = std::max(minX, pressed.x - m.x);
        maxX = std::min(maxX, columns_ - 1 - (m.x - pressed.x));
        minY = std::max(minY, pressed.y - m.y);
        maxY = std::min(maxY, rows_ - 1 - (m.y - pressed.y));
    }
    const Vec3 q = position(pressed);
    const std::optional<GirdCell> nearest = NearestHome(q, {minX, minY}, {maxX, maxY});
    return q.xy() - (nearest ? home(*nearest) : home(pressed)).xy();
}

// ---- fixing and the win ----

bool BoardModel::AnyAtHome(const Cells& members) const {
    for (const GirdCell& m : members)
        if (InGrid(m) && status(m) == GirdStatus::GS_Move && Distance2(position(m), home(m)) < kHomeTolerance)
            return true;
    return false;
}

BoardModel::Fix BoardModel::FixAtHome(const Cells& members) {
    Fix fix;
    bool pp = false, am = false;
    for (const GirdCell& m : members) {
        if (!InGrid(m)) continue;
        BoardCell& c = cells_[Slot(m)];
        // Counted before the status is overwritten, because afterwards a tray piece can't be told
        // from a loose one.
        if (c.status == GirdStatus::GS_Scroll) ++fix.fromTray;
        c.status = GirdStatus::GS_Over;
        c.position = c.home;
        pp = pp || c.kind == GirdType::GT_PP;
        am = am || c.kind == GirdType::GT_AM;
    }
    // Only the first member's group is looked up, so a list should not span several groups.
    if (!members.empty())
        if (const int i = GroupIndex(members.front()); i >= 0) groups_.erase(groups_.begin() + i);
    // Built from `kind` alone; a mark kept for a closed cash layer earns nothing.
    fix.reward = pp ? 1 : am ? 2 : 0;
    return fix;
}

int BoardModel::PlacedCount() const {
    return static_cast<int>(std::count_if(cells_.begin(), cells_.end(),
                                          [](const BoardCell& c) { return c.status == GirdStatus::GS_Over; }));
}

std::optional<BoardModel::Cells> BoardModel::HintTarget() const {
    // Any cell not yet fixed and in no group qualifies, including one still in the tray.
    for (int x = 0; x < columns_; ++x)
        for (int y = 0; y < rows_; ++y)
            if (status({x, y}) != GirdStatus::GS_Over && GroupIndex({x, y}) < 0) return Cells{{x, y}};
    // The member count is compared with the index kept so far, as the game always did: in
    // practice the first group whose lead piece is loose wins.
    constexpr size_t kNone = 100;
    size_t chosen = kNone;
    for (size_t i = 0; i < groups_.size(); ++i) {
        const Cells& g = groups_[i];
        if (!g.empty() && InGrid(g.front()) && status(g.front()) == GirdStatus::GS_Move && g.size() < chosen) chosen = i;
    }
    if (chosen == kNone) return std::nullopt;
    return groups_[chosen];
}

std::optional<GirdCell> BoardModel::FirstLooseWithoutIcon() const {
    for (int x = 0; x < columns_; ++x)
        for (int y = 0; y < rows_; ++y) {
            // Looks at `kind`, not at `mark`, so a cell with a kept mark still counts as having no
            // icon.
            const BoardCell& c = cell({x, y});
            if (c.status != GirdStatus::GS_Over && c.status != GirdStatus::GS_Scroll && c.kind == GirdType::GT_None)
                return GirdCell{x, y};
        }
    return std::nullopt;
}

// ---- keeping pieces reachable ----

std::optional<BoardModel::Pull> BoardModel::FarthestOutside(const std::vector<std::pair<GirdCell, Vec2>>& at,
                                                            Vec2 low, Vec2 high) {
    std::optional<Pull> best;
    float longest = 0;
    for (const auto& [c, p] : at) {
        // Each axis is clamped by itself, and low must not exceed high. With low.x at 0, a piece
        // at x = -30 gets a correction of +30; one inside the bounds is skipped.
        const Vec2 clamped{std::clamp(p.x, low.x, high.x), std::clamp(p.y, low.y, high.y)};
        if (clamped == p) continue;
        const Vec2 fix = clamped - p;
        if (fix.magnitude() > longest) {
            longest = fix.magnitude();
            best = Pull{c, fix};
        }
    }
    return best;
}

// ---- the key bar ----

int BoardModel::BoxStep(int32_t placed, int total) {
    if (total <= 0 || placed <= 0) return 0;
    // Multiplied in 64 bits so that large counts don't overflow, then rounded down. Of 42 cells,
    // 13 placed give step 0, 14 give 1, 28 give 2 and 42 give 3.
    const int64_t step = static_cast<int64_t>(placed) * kBoxes / total;
    return static_cast<int>(std::min<int64_t>(step, kBoxes));
}

std::vector<int> BoardModel::BoxesToOpen(int32_t shown, int32_t now, int total) {
    std::vector<int> out;
    if (shown >= total) return out;
    // Starts one past the step already shown, so no box opens twice. Going from 13 to 28 of 42
    // opens boxes 1 and 2; a count that stays within a step opens none.
    for (int box = BoxStep(shown, total) + 1; box <= BoxStep(now, total); ++box) out.push_back(box);
    return out;
}

// ---- the progress string ----

ProgressRead BoardModel::CheckProgress(std::string_view s, int cells) {
    ProgressRead r;
    if (s.empty()) {
        r.error = ProgressError::Empty;
        r.message = "no progress (the picture was never opened)";
        return r;
    }
    if (static_cast<int>(s.size()) != cells) {
        r.error = ProgressError::WrongLength;
        r.message = "progress has " + std::to_string(s.size()) + " cells, not " + std::to_string(cells);
        return r;
    }
    // Stops at the first bad character and reports its position.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '3') {
            r.error = ProgressError::BadChar;
            r.at = static_cast<int>(i);
            r.message = "progress cell " + std::to_string(i) + " is '" + std::string(1, s[i]) + "', not 0-3";
            return r;
        }
    return r;
}

ProgressRead BoardModel::ReadProgress(std::string_view s, bool cashKinds) {
    // Checked in full before the first cell is written, which is what leaves the board untouched
    // on refusal. The length check also keeps s[i] in range below.
    ProgressRead r = CheckProgress(s, size());
    if (!r) return r;
    for (size_t i = 0; i < cells_.size(); ++i) {
        BoardCell& c = cells_[i];
        const char v = s[i];
        // Everything but '1' goes to the tray, so loose positions and joined groups do not survive
        // a save and reload.
        c.status = v == '1' ? GirdStatus::GS_Over : GirdStatus::GS_Scroll;
        const GirdType mark = v == '2' ? GirdType::GT_PP : v == '3' ? GirdType::GT_AM : GirdType::GT_None;
        // The mark goes into exactly one of the two fields: '2' becomes kind GT_PP with cashKinds,
        // otherwise it is only kept in `mark` for WriteProgress.
        c.kind = cashKinds ? mark : GirdType::GT_None;
        c.mark = cashKinds ? GirdType::GT_None : mark;
        c.position = c.home;
    }
    groups_.clear();
    return r;
}

std::string BoardModel::WriteProgress() const {
    std::string s;
    s.reserve(cells_.size());
    for (const BoardCell& c : cells_) {
        // The order decides: a placed cell is written as '1' and loses its cash mark, and a live
        // kind goes before a kept mark. A loose piece on the board is written like one in the
        // tray.
        if (c.status == GirdStatus::GS_Over) s += '1';
        else if (c.kind == GirdType::GT_PP) s += '2';
        else if (c.kind == GirdType::GT_AM) s += '3';
        else if (c.mark == GirdType::GT_PP) s += '2';
        else if (c.mark == GirdType::GT_AM) s += '3';
        else s += '0';
    }
    return s;
}
