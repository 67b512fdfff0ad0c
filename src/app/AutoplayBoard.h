#pragma once
// The autoplay's board strategy: drop pieces on their homes, now and then put one back into the
// tray, and build small loose clusters (a piece parked off its home, tray neighbours dropped
// beside it at the same displacement) so that every board sees joins. It reads the board through
// a BoardProbe and acts through the hand.
#include <optional>
#include <vector>

#include "app/AutoplayGestures.h"
#include "app/AutoplayNavigation.h"
#include "app/AutoplayRun.h"
#include "game/board/BoardProbe.h"
#include "game/board/GirdStatus.h"

namespace autoplay {

struct Config;

class BoardPlayer {
public:
    BoardPlayer(const Config& config, Run& run, Hand& hand, Navigator& nav)
        : config_(config), run_(run), hand_(hand), nav_(nav) {}

    // One decision on the board of the running scene.
    void Frame(GameCtrl& ctrl);
    // A join adds one link to the groups; fixing a group at home removes its links.
    void CountJoins();
    void Forget() { board_ = nullptr; }

private:
    // The loose cluster being built.
    struct Plan {
        GirdCell anchor;
        std::optional<GirdCell> fetching;  // the tray piece being scrolled into view
        float lastGap = 0;                 // its distance from the middle of the view before the swipe
        int swipes = 0, stalls = 0;
    };

    const BoardProbe& Probe() const { return *probe_; }
    GirdItem* Item(GirdCell cell) const { return Probe().Item(cell); }
    bool Settled() const;
    std::vector<GirdItem*> VisibleTray() const;
    bool InPicture(engine::Vec2 p) const;
    engine::Vec2 Offset(const GirdItem* it) const;
    float Gap(const GirdItem* it) const;
    std::vector<GirdItem*> TrayNeighbours(const std::vector<GirdCell>& cells, engine::Vec2 off) const;
    int64_t JoinsOnBoard() const { return run_.joinsSeen - run_.boardJoins0; }

    void Lift(engine::Vec2 grip, engine::Vec2 target);
    void TakeHome(const std::vector<GirdCell>& cells, const char* what);
    void PlayBoard();
    void PlayCluster(const std::vector<GirdItem*>& loose, const std::vector<GirdItem*>& tray);
    bool Park(const std::vector<GirdItem*>& tray);
    void Swipe(const GirdItem* target, const std::vector<GirdItem*>& tray);

    const Config& config_;
    Run& run_;
    Hand& hand_;
    Navigator& nav_;
    std::optional<BoardProbe> probe_;  // the board as read this frame
    engine::Ref<GameCtrl> board_;      // the board the per-board counters belong to
    int backToTray_ = 0, parks_ = 0, swipes_ = 0;
    int links_ = 0;
    std::optional<Plan> plan_;
    std::optional<float> tray_;
    bool announced_ = false;
    bool sawMenu_ = false;
};

}  // namespace autoplay
