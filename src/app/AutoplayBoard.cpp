#include "app/AutoplayBoard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/Autoplay.h"
#include "game/board/BoardCash.h"
#include "game/board/BoardDrag.h"
#include "game/board/BoardHints.h"
#include "game/board/BoardWin.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/input/EventSystem.h"
#include "platform/ui/render/Screen.h"

namespace autoplay {
namespace {

using engine::Vec2;

constexpr int kMaxBackToTray = 2;    // pieces dropped back into the tray per board
constexpr int kMaxParks = 3;         // pieces parked away from home to be joined per board
constexpr int kWantedJoins = 2;      // joins per board worth scrolling the tray for
constexpr int kGrowTo = 3;           // a cluster is grown to this size, scrolling if need be
constexpr int kGrowMax = 5;          // and beyond it only with neighbours already in view
constexpr int kMaxSwipes = 8;        // tray swipes spent on one cluster
constexpr float kMaxParkCost = 3.5f; // view widths of scrolling a first neighbour may cost
constexpr float kLiftRise = 160;     // canvas units a lift rises before it heads for its target

constexpr GirdCell kSides[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

bool Has(const std::vector<GirdItem*>& list, const GirdItem* it) {
    return std::find(list.begin(), list.end(), it) != list.end();
}

Vec2 At(const GirdItem* it) { return BoardProbe::At(it); }

}  // namespace

void BoardPlayer::CountJoins() {
    GameCtrl* c = BoardProbe::FindBoard();
    if (!c) return;
    const int links = BoardProbe(*c).Links();
    if (links > links_) run_.joinsSeen += links - links_;
    links_ = links;
}

bool BoardPlayer::Settled() const {
    const GameCtrl& c = Probe().ctrl();
    if (!c.distributed() || DataManager::Instance().gameStatu != GameStaus::GS_Play) return false;
    return !c.drag().trayMoving();
}

void BoardPlayer::Frame(GameCtrl& ctrl) {
    probe_.emplace(ctrl);
    if (board_.get() != &ctrl) {
        board_ = &ctrl;
        backToTray_ = parks_ = swipes_ = links_ = 0;
        plan_.reset();
        run_.boardFrame0 = engine::Time::frameCount();
        run_.boardTime0 = engine::Time::time();
        run_.boardDrags0 = hand_.drags();
        run_.boardJoins0 = run_.joinsSeen;
        hand_.tapped = nullptr;
        announced_ = false;
    }
    if (!announced_ && ctrl.distributed()) {
        announced_ = true;
        engine::Log::Info("autoplay: new board");
    }
    if (run_.finished > 0 && config_.levels > 0 && run_.finished >= config_.levels && !run_.leftBoard.alive() &&
        ctrl.distributed()) {
        engine::Log::Info("autoplay: " + std::to_string(run_.finished) + " picture(s) finished, next board built (" +
                          std::to_string(hand_.drags()) + " drags, " + std::to_string(run_.joinsSeen) + " joins)");
        engine::Application::Quit(0);
        return;
    }
    if (UIMonoBehaviour* panel = Navigator::TopPanel()) {
        nav_.Panel(panel);
        return;
    }
    if (!Settled()) return;
    const float trayX = ctrl.ScrollTransform->transform().anchoredPosition().x;
    if (!tray_.has_value() || *tray_ != trayX) {
        tray_ = trayX;  // the tray is still moving
        return;
    }
    run_.waitingOn.clear();
    if (nav_.Gift(ctrl)) return;
    // Once a run, a few pieces in: a look at the menu.
    if (!sawMenu_ && hand_.drags() - run_.boardDrags0 >= 4 && Usable(ctrl.MenuBtn.get())) {
        sawMenu_ = true;
        hand_.Tap(ctrl.MenuBtn.get(), "menu");
        return;
    }
    PlayBoard();
}

// Tray pieces the pointer can reach, left to right.
std::vector<GirdItem*> BoardPlayer::VisibleTray() const {
    std::vector<GirdItem*> out;
    const engine::Rect view = Probe().TrayView();
    for (GirdItem* it : Probe().TrayLeftToRight()) {
        if (it->status() != GirdStatus::GS_Scroll) continue;
        const Vec2 p = At(it);
        if (p.x > view.x + 20 && p.x < view.x + view.width - 20 && BoardProbe::Grip(it)) out.push_back(it);
    }
    std::sort(out.begin(), out.end(), [](GirdItem* a, GirdItem* b) { return At(a).x < At(b).x; });
    return out;
}

bool BoardPlayer::InPicture(Vec2 p) const {
    const GameCtrl& c = Probe().ctrl();
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(c.maxSizeX) && p.y < static_cast<float>(c.maxSizeY);
}

Vec2 BoardPlayer::Offset(const GirdItem* it) const {
    return it->transform().localPosition().xy() - it->home().xy();
}

float BoardPlayer::Gap(const GirdItem* it) const {
    const engine::Rect view = Probe().TrayView();
    return std::abs(At(it).x - (view.x + view.width * 0.5f));
}

// Tray pieces next to the cells whose place at displacement `off` lies on the picture (so the
// drop snaps there and joins).
std::vector<GirdItem*> BoardPlayer::TrayNeighbours(const std::vector<GirdCell>& cells, Vec2 off) const {
    std::vector<GirdItem*> out;
    for (GirdCell cell : cells)
        for (GirdCell d : kSides) {
            const GirdCell n{cell.x + d.x, cell.y + d.y};
            if (std::find(cells.begin(), cells.end(), n) != cells.end()) continue;
            GirdItem* it = Item(n);
            if (!it || it->status() != GirdStatus::GS_Scroll || Has(out, it)) continue;
            if (InPicture(it->home().xy() + off)) out.push_back(it);
        }
    return out;
}

void BoardPlayer::Lift(Vec2 grip, Vec2 target) { hand_.Lift(grip, kLiftRise * Probe().Scale(), target); }

void BoardPlayer::TakeHome(const std::vector<GirdCell>& cells, const char* what) {
    for (GirdCell cell : cells)
        if (GirdItem* it = Item(cell))
            if (auto grip = BoardProbe::Grip(it)) {
                engine::Log::Info(std::string("autoplay: take ") + what + " home");
                hand_.Move(*grip, At(it), Probe().HomeOnScreen(it->curPos));
                return;
            }
    run_.Wait("a loose piece out of reach");
}

void BoardPlayer::PlayBoard() {
    std::vector<GirdItem*> loose = Probe().With(GirdStatus::GS_Move);
    std::vector<GirdItem*> tray = VisibleTray();
    if (!loose.empty()) {
        PlayCluster(loose, tray);
        return;
    }
    plan_.reset();
    if (tray.empty()) {
        std::vector<GirdItem*> all = Probe().With(GirdStatus::GS_Scroll);
        if (!all.empty() && swipes_ < 40) {
            ++swipes_;
            Swipe(all.front(), tray);
        } else {
            run_.Wait("no piece to move");
        }
        return;
    }
    GirdItem* piece = tray.front();
    const Vec2 grip = *BoardProbe::Grip(piece);
    if (backToTray_ < kMaxBackToTray && (hand_.drags() % 4) == 1) {
        ++backToTray_;
        engine::Log::Info("autoplay: lift a piece and put it back into the tray");
        const engine::Rect view = Probe().TrayView();
        Lift(grip, {view.x + view.width * 0.6f, view.y + view.height * 0.5f});
        return;
    }
    if (parks_ < kMaxParks && Park(tray)) return;
    engine::Log::Info("autoplay: drop a piece on its home");
    Lift(grip, Probe().HomeOnScreen(piece->curPos));
}

// Loose pieces on the board: grow the planned cluster with tray neighbours, else take it home.
void BoardPlayer::PlayCluster(const std::vector<GirdItem*>& loose, const std::vector<GirdItem*>& tray) {
    GirdItem* anchor = plan_ ? Item(plan_->anchor) : nullptr;
    if (!anchor || anchor->status() != GirdStatus::GS_Move) {
        plan_.reset();
        const GirdCell first = loose.front()->curPos;
        TakeHome(Probe().Cluster(first), Probe().InGroup(first) ? "a group" : "a loose piece");
        return;
    }
    // Anything loose outside the plan goes home first.
    const std::vector<GirdCell> cells = Probe().Cluster(anchor->curPos);
    for (GirdItem* it : loose)
        if (std::find(cells.begin(), cells.end(), it->curPos) == cells.end()) {
            TakeHome(Probe().Cluster(it->curPos), Probe().InGroup(it->curPos) ? "a group" : "a loose piece");
            return;
        }
    const Vec2 off = Offset(anchor);
    const int size = static_cast<int>(cells.size());
    std::vector<GirdItem*> wanted = TrayNeighbours(cells, off);
    const bool joinsDue = JoinsOnBoard() < kWantedJoins;
    if (size < kGrowMax && !wanted.empty()) {
        for (GirdItem* n : wanted)
            if (Has(tray, n)) {
                engine::Log::Info(size == 1 ? "autoplay: drop a piece beside its neighbour"
                                            : "autoplay: drop a piece beside its group");
                plan_->fetching.reset();
                plan_->stalls = 0;
                Lift(*BoardProbe::Grip(n), Probe().BoardToScreen(n->home().xy() + off));
                return;
            }
        if ((size < kGrowTo || joinsDue) && plan_->swipes < kMaxSwipes && plan_->stalls < 2) {
            GirdItem* target = nullptr;
            if (plan_->fetching)
                if (GirdItem* f = Item(*plan_->fetching); f && Has(wanted, f)) target = f;
            if (target) {
                // A swipe that brought it no nearer counts as a stall.
                if (Gap(target) > plan_->lastGap - 10) ++plan_->stalls;
            } else {
                for (GirdItem* n : wanted)
                    if (!target || Gap(n) < Gap(target)) target = n;
                plan_->stalls = 0;
            }
            if (plan_->stalls < 2) {
                plan_->fetching = target->curPos;
                plan_->lastGap = Gap(target);
                ++plan_->swipes;
                Swipe(target, tray);
                return;
            }
            engine::Log::Info("autoplay: the tray does not bring the neighbour into view");
        }
    }
    plan_.reset();
    TakeHome(cells, size > 1 ? "a group" : "a loose piece");
}

// Parks a visible tray piece two or three cells off its home so that a tray neighbour, in view
// or a short scroll away, can be dropped beside it. Scrolling is spent only while the board
// still lacks joins.
bool BoardPlayer::Park(const std::vector<GirdItem*>& tray) {
    const engine::Rect view = Probe().TrayView();
    const bool scroll = JoinsOnBoard() < kWantedJoins;
    GirdItem* best = nullptr;
    Vec2 bestSpot;
    float bestCost = 0;
    int bestGrowth = 0;
    static constexpr GirdCell kShifts[] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {3, 0}, {-3, 0}, {0, 3}, {0, -3}};
    for (GirdItem* a : tray) {
        const GirdCell p = a->curPos;
        for (GirdCell s : kShifts) {
            GirdItem* at = Item({p.x + s.x, p.y + s.y});
            if (!at) continue;
            const Vec2 off = at->home().xy() - a->home().xy();
            std::vector<GirdItem*> next = TrayNeighbours({p}, off);
            if (next.empty()) continue;
            float cost = 1e9f;
            for (GirdItem* n : next)
                cost = std::min(cost, Has(tray, n) ? 0.0f : Gap(n) / std::max(1.0f, view.width));
            if (cost > 0 && !scroll) continue;
            // Pieces in view that could grow the cluster further.
            int growth = 0;
            for (GirdItem* n : next) {
                if (!Has(tray, n)) continue;
                for (GirdItem* m : TrayNeighbours({p, n->curPos}, off)) growth += Has(tray, m);
                growth += 1;
            }
            if (!best || cost < bestCost - 0.01f || (cost <= bestCost + 0.01f && growth > bestGrowth)) {
                best = a;
                bestSpot = Probe().BoardToScreen(at->home().xy());
                bestCost = cost;
                bestGrowth = growth;
            }
        }
    }
    if (!best || bestCost > kMaxParkCost) return false;
    ++parks_;
    plan_.emplace();
    plan_->anchor = best->curPos;
    engine::Log::Info("autoplay: park a piece away from home");
    Lift(*BoardProbe::Grip(best), bestSpot);
    return true;
}

// Drags the tray sideways by the distance that brings `target` to the middle of its view, as
// far as one swipe across the screen goes. The press lands on a tray piece at the side the
// pointer moves away from, so the pieces scroll the tray and no lift happens.
void BoardPlayer::Swipe(const GirdItem* target, const std::vector<GirdItem*>& tray) {
    const engine::Rect view = Probe().TrayView();
    const float mid = view.x + view.width * 0.5f;
    const float dx = mid - At(target).x;
    const float sign = dx < 0 ? -1.0f : 1.0f;
    // The first move only crosses the drag threshold; the piece follows from there.
    const float lead = engine::EventSystem::current().pixelDragThreshold + 2;
    std::optional<Vec2> from;
    if (!tray.empty()) from = BoardProbe::Grip(sign < 0 ? tray.back() : tray.front());
    if (!from) from = Vec2{view.x + view.width * (sign < 0 ? 0.85f : 0.15f), view.y + view.height * 0.5f};
    const float width = static_cast<float>(engine::Screen::width());
    const float endX = std::clamp(from->x + sign * lead + dx, 2.0f, width - 2.0f);
    const int frames = std::clamp(static_cast<int>(std::abs(endX - from->x) / 30), 4, 16);
    engine::Log::Info("autoplay: swipe the tray by " + std::to_string(static_cast<int>(endX - from->x - sign * lead)) +
                      " px");
    hand_.Swipe(*from, endX, sign * lead, frames);
}

}  // namespace autoplay
