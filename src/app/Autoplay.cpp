#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "game/help/GetSecondTip.h"
#include "game/help/GivePlayerHelp.h"
#include "game/help/ShowTipImage.h"
#include "game/screens/AddPowAD.h"
#include "game/screens/LoadPress.h"
#include "game/screens/MenuPanelCtrl.h"
#include "game/screens/SetPanelCtrl.h"
#include "game/screens/StartSceneCtrl.h"
#include "game/win/PlayWin.h"
#include "game/win/WinPanelad.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ScriptedPointer.h"
#include "platform/ui/Screen.h"
#include "platform/vendor/HouseAdsViewComponents.h"
#include "services/UIManager.h"

namespace autoplay {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr int kSettleFrames = 8;     // quiet frames before the next gesture
constexpr int kMaxBackToTray = 2;    // pieces dropped back into the tray per board
constexpr int kMaxParks = 3;         // pieces parked away from home to be joined per board
constexpr int kWantedJoins = 2;      // joins per board worth scrolling the tray for
constexpr int kGrowTo = 3;           // a cluster is grown to this size, scrolling if need be
constexpr int kGrowMax = 5;          // and beyond it only with neighbours already in view
constexpr int kMaxSwipes = 8;        // tray swipes spent on one cluster
constexpr float kMaxParkCost = 3.5f; // view widths of scrolling a first neighbour may cost

constexpr GirdCell kSides[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

bool IsUnder(GameObject* hit, const GameObject* target) {
    for (GameObject* g = hit; g; g = g->parent())
        if (g == target) return true;
    return false;
}

bool Usable(engine::Button* b) {
    return b && !b->destroyed() && b->gameObject()->activeInHierarchy() && b->IsInteractable();
}

class Player {
public:
    Config config;

    void Frame() {
        stuckTime_ += engine::Time::unscaledDeltaTime();
        CountJoins();
        const std::string print = Fingerprint();
        if (print != lastPrint_) {
            lastPrint_ = print;
            stuckTime_ = 0;
        }
        if (stuckTime_ > config.stuckSeconds) {
            engine::Log::Error("autoplay: stuck for " + std::to_string(static_cast<int>(config.stuckSeconds)) +
                               " s of game time at [" + print + "]");
            engine::Application::Quit(3);
            return;
        }
        if (pointer_ && !pointer_->done()) return;
        pointer_.reset();
        if (++quiet_ < kSettleFrames) return;
        if (engine::SceneManager::HasPendingLoad()) return;
        if (WatchAd()) return;

        const std::string& scene = engine::SceneManager::ActiveSceneName();
        if (scene == "StartScene") StartScene();
        else if (scene == "PlayScene") PictureList();
        else if (scene == "GameScene") Board();
    }

private:
    std::unique_ptr<engine::ScriptedPointer> pointer_;
    int quiet_ = 0;
    double stuckTime_ = 0;
    std::string lastPrint_;
    int64_t finished_ = 0;               // next buttons pressed
    engine::Ref<GameCtrl> leftBoard_;    // the board whose next button was pressed last
    engine::Ref<GameCtrl> board_;        // the board the per-board counters belong to
    int backToTray_ = 0, parks_ = 0, swipes_ = 0, moves_ = 0, joinsSeen_ = 0;
    int links_ = 0;                      // pieces joined to another, summed over the groups
    int64_t boardFrame0_ = 0, boardMoves0_ = 0, boardJoins0_ = 0;
    double boardTime0_ = 0;
    engine::Ref<engine::Button> tapped_; // a button already pressed, not to be pressed twice
    int64_t nextVideoFrame_ = 0;         // the energy panel's video button is not pressed sooner
    std::string waitingOn_;

    engine::ScriptedPointer& Begin() {
        pointer_ = std::make_unique<engine::ScriptedPointer>();
        quiet_ = 0;
        return *pointer_;
    }

    static GameCtrl* Ctrl() {
        GameObject* go = GameObject::FindWithTag("GameCtrl");
        return go ? go->GetComponent<GameCtrl>() : nullptr;
    }

    std::string Fingerprint() const {
        std::string s = engine::SceneManager::ActiveSceneName();
        s += " panels=" + std::to_string(UIManager::Instance().GetPanelCount());
        s += " next=" + std::to_string(finished_);
        if (GameCtrl* c = Ctrl()) {
            int over = 0, scroll = 0;
            for (auto& col : c->girdArray)
                for (auto& p : col) {
                    GirdItem* it = p ? c->Item(p.get()) : nullptr;
                    if (!it) continue;
                    over += it->itemStatus == GirdStatus::GS_Over;
                    scroll += it->itemStatus == GirdStatus::GS_Scroll;
                }
            s += " over=" + std::to_string(over) + " tray=" + std::to_string(scroll) +
                 " groups=" + std::to_string(c->CurConnects.size());
        }
        return s;
    }

    void Tap(engine::Button* b, const std::string& what) {
        engine::Log::Info("autoplay: press " + what);
        tapped_ = b;
        Begin().Tap(engine::ScriptedPointer::ScreenPointOf(b->gameObject())).Wait(2);
    }

    void Wait(const std::string& on) {
        if (on != waitingOn_) engine::Log::Info("autoplay: waiting on " + on);
        waitingOn_ = on;
    }

    template <class T>
    static std::vector<T*> InCanvas() {
        GameObject* canvas = GameObject::Find("Canvas");
        return canvas ? canvas->GetComponentsInChildren<T>() : std::vector<T*>{};
    }

    // A full-screen ad is watched to its end and closed with its own button.
    bool WatchAd() {
        GameObject* root = GameObject::Find("HouseAdsFullScreen");
        auto* view = root ? root->GetComponent<engine::vendor::HouseAdsFullScreen>() : nullptr;
        if (!view || !root->activeInHierarchy()) return false;
        GameObject* close = nullptr;
        if (engine::Transform* t = root->transform().Find("Stage/Close"); t) close = t->gameObject();
        if (view->canClose() && (view->format != engine::vendor::HouseAdFormat::Rewarded || view->rewarded()) && close &&
            close->activeInHierarchy()) {
            engine::Log::Info("autoplay: close the ad");
            Begin().Tap(engine::ScriptedPointer::ScreenPointOf(close)).Wait(2);
        } else {
            Wait("the ad");
        }
        return true;
    }

    void StartScene() {
        if (UIMonoBehaviour* panel = TopPanel()) {
            Panel(panel);
            return;
        }
        auto ctrls = InCanvas<StartSceneCtrl>();
        if (ctrls.empty()) return;
        // Once a run: a look at the settings before playing.
        if (!sawSettings_ && Usable(ctrls.front()->SetBtn.get())) {
            sawSettings_ = true;
            Tap(ctrls.front()->SetBtn.get(), "settings");
            return;
        }
        engine::Button* play = ctrls.front()->PlayBtn.get();
        if (Usable(play) && tapped_.get() != play) Tap(play, "play");
    }

    void PictureList() {
        // The overlay fades in once a picture is chosen; nothing more to do then.
        if (GameObject* overlay = GameObject::FindWithTag(LoadPress::kOverlayTag))
            if (overlay->transform().childCount() > 0 && overlay->transform().GetChild(0)->gameObject()->activeSelf())
                return;
        for (LoadPress* press : InCanvas<LoadPress>()) {
            GameObject* button = press->gameObject();
            // Child 1 is the completed mark.
            if (button->transform().childCount() > 1 && button->transform().GetChild(1)->gameObject()->activeSelf())
                continue;
            auto* b = button->GetComponent<engine::Button>();
            const Vec2 at = engine::ScriptedPointer::ScreenPointOf(button);
            if (!Usable(b) || tapped_.get() == b) return;
            if (at.y < 0 || at.y > static_cast<float>(engine::Screen::height())) {
                Wait("picture " + std::to_string(press->PictureIndex()) + " off screen");
                return;
            }
            Tap(b, "picture " + std::to_string(press->PictureIndex()));
            return;
        }
    }

    // The open panel on top, if any.
    static UIMonoBehaviour* TopPanel() {
        auto& panels = UIManager::Instance().GetAllPanel();
        for (auto it = panels.rbegin(); it != panels.rend(); ++it)
            if (it->alive()) return it->get();
        return nullptr;
    }

    void Panel(UIMonoBehaviour* panel) {
        if (auto* help = dynamic_cast<GivePlayerHelp*>(panel)) {
            if (help->canClick && Usable(help->CloseBtn.get())) Tap(help->CloseBtn.get(), "first-help button");
            else Wait("first-help animation");
            return;
        }
        if (dynamic_cast<ShowTipImage*>(panel)) {
            // Taps anywhere close it; the gap between the top bar and the picture misses both
            // (the bottom edge holds the ad banner).
            engine::Log::Info("autoplay: close the picture panel");
            Begin().Tap({engine::Screen::width() * 0.08f, engine::Screen::height() * 0.88f}).Wait(2);
            return;
        }
        if (auto* menu = dynamic_cast<MenuPanelCtrl*>(panel)) {
            if (Reading(menu)) return Wait("the menu");
            if (Usable(menu->ContinueBtn.get())) Tap(menu->ContinueBtn.get(), "continue");
            return;
        }
        if (auto* settings = dynamic_cast<SetPanelCtrl*>(panel)) {
            if (Reading(settings)) return Wait("the settings");
            if (Usable(settings->CloseBtn.get())) Tap(settings->CloseBtn.get(), "close the settings");
            return;
        }
        if (auto* energy = dynamic_cast<AddPowAD*>(panel)) {
            // Out of energy: watch a video for more; without one ready, try again a little later.
            engine::Button* video = energy->GetVideoBtn.get();
            if (Usable(video) && engine::Time::frameCount() >= nextVideoFrame_) {
                nextVideoFrame_ = engine::Time::frameCount() + 120;
                Tap(video, "watch a video for energy");
            } else {
                Wait("a video to be ready");
            }
            return;
        }
        if (auto* offer = dynamic_cast<GetSecondTip*>(panel)) {
            if (Usable(offer->tipBtn.get()) && tapped_.get() != offer->tipBtn.get()) Tap(offer->tipBtn.get(), "hint offer");
            return;
        }
        // The picture's win panel, or the level-complete panel that follows it on the cash path.
        auto* win = dynamic_cast<PlayWin*>(panel);
        auto* cashWin = dynamic_cast<WinPanelad*>(panel);
        if (win || cashWin) {
            engine::Button* next = win ? win->NextBtn.get() : cashWin->NextBtn.get();
            if (Usable(next) && tapped_.get() != next) {
                // Pressed again after the energy panel: the same picture, counted once.
                if (leftBoard_.get() != Ctrl()) {
                    engine::Log::Info("autoplay: picture done in " +
                                      std::to_string(engine::Time::frameCount() - boardFrame0_) + " frames (" +
                                      std::to_string(static_cast<int>(engine::Time::time() - boardTime0_)) + " s), " +
                                      std::to_string(moves_ - boardMoves0_) + " drags, " +
                                      std::to_string(joinsSeen_ - boardJoins0_) + " joins");
                    ++finished_;
                }
                Tap(next, "next");
                leftBoard_ = Ctrl();
            } else {
                Wait("win panel");
            }
            return;
        }
        Wait("panel " + panel->className());
    }

    // ---- the board ----

    GameCtrl* c_ = nullptr;

    float Scale() const {  // screen pixels per canvas unit
        const engine::Transform& t = c_->gameObject()->parent()->transform();
        return Vec3::Distance(t.TransformPoint({0, 100, 0}), t.TransformPoint({0, 0, 0})) / 100.0f;
    }
    GirdItem* Item(GirdCell cell) const { return c_->InGrid(cell) ? c_->Item(cell) : nullptr; }
    Vec2 HomeOnScreen(GirdItem* it) const { return c_->ChildParent->transform().TransformPoint(it->localPos).xy(); }
    Vec2 BoardToScreen(Vec2 local) const { return c_->ChildParent->transform().TransformPoint(Vec3(local)).xy(); }
    static Vec2 At(GirdItem* it) { return engine::ScriptedPointer::ScreenPointOf(it->gameObject()); }

    // A point of the piece that the pointer would hit, if any.
    static std::optional<Vec2> Grip(GirdItem* it) {
        const Vec2 centre = At(it);
        const engine::Rect r = engine::RectTransformUtility::ScreenBounds(it->transform());
        const float fx[] = {0, 0.15f, -0.15f, 0, 0, 0.25f, -0.25f};
        const float fy[] = {0, 0, 0, 0.15f, -0.15f, 0.25f, -0.25f};
        for (size_t i = 0; i < std::size(fx); ++i) {
            const Vec2 p{centre.x + fx[i] * r.width, centre.y + fy[i] * r.height};
            if (p.x < 0 || p.y < 0 || p.x >= engine::Screen::width() || p.y >= engine::Screen::height()) continue;
            if (IsUnder(engine::EventSystem::current().Raycast(p), it->gameObject())) return p;
        }
        return std::nullopt;
    }

    engine::Rect TrayView() const {
        return engine::RectTransformUtility::ScreenBounds(c_->ScrollTransform->parent()->transform());
    }

    // Tray pieces the pointer can reach, left to right.
    std::vector<GirdItem*> VisibleTray() const {
        std::vector<GirdItem*> out;
        const engine::Rect view = TrayView();
        engine::Transform& tray = c_->ScrollTransform->transform();
        for (int k = tray.childCount() - 1; k >= 0; --k) {
            engine::Transform* slot = tray.GetChild(k);
            if (slot->childCount() == 0) continue;
            GirdItem* it = slot->GetChild(0)->gameObject()->GetComponent<GirdItem>();
            if (!it || it->itemStatus != GirdStatus::GS_Scroll) continue;
            const Vec2 p = At(it);
            if (p.x > view.x + 20 && p.x < view.x + view.width - 20 && Grip(it)) out.push_back(it);
        }
        std::sort(out.begin(), out.end(), [](GirdItem* a, GirdItem* b) { return At(a).x < At(b).x; });
        return out;
    }

    std::vector<GirdItem*> With(GirdStatus s) const {
        std::vector<GirdItem*> out;
        for (int x = 0; x < c_->Columns(); ++x)
            for (int y = 0; y < c_->Rows(); ++y)
                if (GirdItem* it = Item({x, y}); it && it->itemStatus == s) out.push_back(it);
        return out;
    }

    bool InGroup(GirdItem* it) const {
        for (auto& g : c_->CurConnects)
            for (auto& m : g)
                if (m.get() == it->gameObject()) return true;
        return false;
    }

    // Press, cross the drag threshold, follow the path, release.
    void Drag(Vec2 from, const std::vector<Vec2>& path, int frames = 6) {
        auto& p = Begin();
        p.Press(from).MoveTo(from + Vec2{0, 12}, 1);
        for (const Vec2& pt : path) p.MoveTo(pt, frames);
        p.Wait(1).Release().Wait(2);
        ++moves_;
    }
    // Lifts a tray piece straight up; after the lift its centre follows the pointer.
    void Lift(Vec2 grip, Vec2 target) {
        const float up = 160 * Scale();
        Drag(grip, {grip + Vec2{0, up}, target}, 6);
    }
    // Moves a board piece so that its centre ends at `target`.
    void Move(GirdItem* it, Vec2 grip, Vec2 target) {
        const Vec2 offset = target - At(it);
        Drag(grip, {grip + offset + Vec2{0, 12}}, 8);
    }

    bool Settled() const {
        if (!c_->distributed() || DataManager::Instance().gameStatu != GameStaus::GS_Play) return false;
        if (!c_->UpAndDownList.empty()) return false;
        return true;
    }

    void Board() {
        c_ = Ctrl();
        if (!c_) return;
        if (board_.get() != c_) {
            board_ = c_;
            backToTray_ = parks_ = swipes_ = links_ = 0;
            plan_.reset();
            boardFrame0_ = engine::Time::frameCount();
            boardTime0_ = engine::Time::time();
            boardMoves0_ = moves_;
            boardJoins0_ = joinsSeen_;
            tapped_ = nullptr;
            announced_ = false;
        }
        if (!announced_ && c_->distributed()) {
            announced_ = true;
            engine::Log::Info("autoplay: new board");
        }
        if (finished_ > 0 && config.levels > 0 && finished_ >= config.levels && !leftBoard_.alive() &&
            c_->distributed()) {
            engine::Log::Info("autoplay: " + std::to_string(finished_) + " picture(s) finished, next board built (" +
                              std::to_string(moves_) + " drags, " + std::to_string(joinsSeen_) + " joins)");
            engine::Application::Quit(0);
            return;
        }
        if (UIMonoBehaviour* panel = TopPanel()) {
            Panel(panel);
            return;
        }
        if (!Settled()) return;
        if (!tray_.has_value() || *tray_ != c_->ScrollTransform->transform().anchoredPosition().x) {
            tray_ = c_->ScrollTransform->transform().anchoredPosition().x;  // the tray is still moving
            return;
        }
        waitingOn_.clear();
        // Once a run, a few pieces in: a look at the menu.
        if (!sawMenu_ && moves_ - boardMoves0_ >= 4 && Usable(c_->MenuBtn.get())) {
            sawMenu_ = true;
            Tap(c_->MenuBtn.get(), "menu");
            return;
        }
        PlayBoard();
    }
    bool sawMenu_ = false, sawSettings_ = false;
    engine::Ref<UIMonoBehaviour> lookingAt_;
    int64_t lookUntil_ = 0;
    // True while `panel` has been open for less than a reading pause.
    bool Reading(UIMonoBehaviour* panel) {
        if (lookingAt_.get() != panel) {
            lookingAt_ = panel;
            lookUntil_ = engine::Time::frameCount() + 90;
        }
        return engine::Time::frameCount() < lookUntil_;
    }
    std::optional<float> tray_;
    bool announced_ = false;

public:
    // Engine shutdown: no pointer may outlive the engine.
    void Forget() {
        pointer_.reset();
        board_ = nullptr;
        leftBoard_ = nullptr;
        tapped_ = nullptr;
        c_ = nullptr;
    }

private:

    // A join adds one link to the groups (a new pair, a piece added, two groups merged); fixing a
    // group at home removes its links.
    void CountJoins() {
        GameCtrl* c = Ctrl();
        if (!c) return;
        int links = 0;
        for (auto& g : c->CurConnects) links += std::max(0, static_cast<int>(g.size()) - 1);
        if (links > links_) joinsSeen_ += links - links_;
        links_ = links;
    }

    // The loose cluster being built: a piece parked off its home, then tray neighbours dropped
    // beside it at the same displacement so that each drop joins.
    struct Plan {
        GirdCell anchor;
        std::optional<GirdCell> fetching;  // the tray piece being scrolled into view
        float lastGap = 0;                 // its distance from the middle of the view before the swipe
        int swipes = 0, stalls = 0;
    };
    std::optional<Plan> plan_;

    bool InPicture(Vec2 p) const {
        return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(c_->maxSizeX) && p.y < static_cast<float>(c_->maxSizeY);
    }
    Vec2 Offset(GirdItem* it) const { return it->transform().localPosition().xy() - it->localPos.xy(); }
    float Gap(GirdItem* it) const {
        const engine::Rect view = TrayView();
        return std::abs(At(it).x - (view.x + view.width * 0.5f));
    }
    static bool Has(const std::vector<GirdItem*>& list, const GirdItem* it) {
        return std::find(list.begin(), list.end(), it) != list.end();
    }

    // The cells of the group holding `cell`, or the cell alone.
    std::vector<GirdCell> Cluster(GirdCell cell) const {
        std::vector<GirdCell> out;
        for (const auto& m : c_->GroupOrSelf(cell))
            if (GirdItem* it = c_->Item(m.get())) out.push_back(it->curPos);
        return out;
    }

    // Tray pieces next to the cells whose place at displacement `off` lies on the picture (so the
    // drop snaps there and joins).
    std::vector<GirdItem*> TrayNeighbours(const std::vector<GirdCell>& cells, Vec2 off) const {
        std::vector<GirdItem*> out;
        for (GirdCell cell : cells)
            for (GirdCell d : kSides) {
                const GirdCell n{cell.x + d.x, cell.y + d.y};
                if (std::find(cells.begin(), cells.end(), n) != cells.end()) continue;
                GirdItem* it = Item(n);
                if (!it || it->itemStatus != GirdStatus::GS_Scroll || Has(out, it)) continue;
                if (InPicture(it->localPos.xy() + off)) out.push_back(it);
            }
        return out;
    }

    void TakeHome(const std::vector<GirdCell>& cells, const char* what) {
        for (GirdCell cell : cells)
            if (GirdItem* it = Item(cell))
                if (auto grip = Grip(it)) {
                    engine::Log::Info(std::string("autoplay: take ") + what + " home");
                    Move(it, *grip, HomeOnScreen(it));
                    return;
                }
        Wait("a loose piece out of reach");
    }

    void PlayBoard() {
        std::vector<GirdItem*> loose = With(GirdStatus::GS_Move);
        std::vector<GirdItem*> tray = VisibleTray();
        if (!loose.empty()) {
            PlayCluster(loose, tray);
            return;
        }
        plan_.reset();
        if (tray.empty()) {
            std::vector<GirdItem*> all = With(GirdStatus::GS_Scroll);
            if (!all.empty() && swipes_ < 40) {
                ++swipes_;
                Swipe(all.front(), tray);
            } else {
                Wait("no piece to move");
            }
            return;
        }
        GirdItem* piece = tray.front();
        const Vec2 grip = *Grip(piece);
        if (backToTray_ < kMaxBackToTray && (moves_ % 4) == 1) {
            ++backToTray_;
            engine::Log::Info("autoplay: lift a piece and put it back into the tray");
            const engine::Rect view = TrayView();
            Lift(grip, {view.x + view.width * 0.6f, view.y + view.height * 0.5f});
            return;
        }
        if (parks_ < kMaxParks && Park(tray)) return;
        engine::Log::Info("autoplay: drop a piece on its home");
        Lift(grip, HomeOnScreen(piece));
    }

    // Loose pieces on the board: grow the planned cluster with tray neighbours, else take it home.
    void PlayCluster(const std::vector<GirdItem*>& loose, const std::vector<GirdItem*>& tray) {
        GirdItem* anchor = plan_ ? Item(plan_->anchor) : nullptr;
        if (!anchor || anchor->itemStatus != GirdStatus::GS_Move) {
            plan_.reset();
            TakeHome(Cluster(loose.front()->curPos), InGroup(loose.front()) ? "a group" : "a loose piece");
            return;
        }
        // Anything loose outside the plan goes home first.
        const std::vector<GirdCell> cells = Cluster(anchor->curPos);
        for (GirdItem* it : loose)
            if (std::find(cells.begin(), cells.end(), it->curPos) == cells.end()) {
                TakeHome(Cluster(it->curPos), InGroup(it) ? "a group" : "a loose piece");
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
                    Lift(*Grip(n), BoardToScreen(n->localPos.xy() + off));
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

    int64_t JoinsOnBoard() const { return joinsSeen_ - boardJoins0_; }

    // Parks a visible tray piece two or three cells off its home so that a tray neighbour, in view
    // or a short scroll away, can be dropped beside it. Scrolling is spent only while the board
    // still lacks joins.
    bool Park(const std::vector<GirdItem*>& tray) {
        const engine::Rect view = TrayView();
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
                const Vec2 off = at->localPos.xy() - a->localPos.xy();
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
                    bestSpot = BoardToScreen(at->localPos.xy());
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
        Lift(*Grip(best), bestSpot);
        return true;
    }

    // Drags the tray sideways by the distance that brings `target` to the middle of its view, as
    // far as one swipe across the screen goes. The press lands on a tray piece at the side the
    // pointer moves away from, so the pieces scroll the tray and no lift happens.
    void Swipe(GirdItem* target, const std::vector<GirdItem*>& tray) {
        const engine::Rect view = TrayView();
        const float mid = view.x + view.width * 0.5f;
        const float dx = mid - At(target).x;
        const float sign = dx < 0 ? -1.0f : 1.0f;
        // The first move only crosses the drag threshold; the piece follows from there.
        const float lead = engine::EventSystem::current().pixelDragThreshold + 2;
        std::optional<Vec2> from;
        if (!tray.empty()) from = Grip(sign < 0 ? tray.back() : tray.front());
        if (!from) from = Vec2{view.x + view.width * (sign < 0 ? 0.85f : 0.15f), view.y + view.height * 0.5f};
        const float width = static_cast<float>(engine::Screen::width());
        const float endX = std::clamp(from->x + sign * lead + dx, 2.0f, width - 2.0f);
        const int frames = std::clamp(static_cast<int>(std::abs(endX - from->x) / 30), 4, 16);
        engine::Log::Info("autoplay: swipe the tray by " + std::to_string(static_cast<int>(endX - from->x - sign * lead)) +
                          " px");
        auto& p = Begin();
        p.Press(*from).MoveTo(*from + Vec2{sign * lead, 0}, 1).MoveTo({endX, from->y}, frames).Wait(1).Release().Wait(2);
    }
};

Player& TheOne() {
    static Player p;
    return p;
}

bool& Installed() {
    static bool on = false;
    return on;
}

}  // namespace

void Enable() {
    if (Installed()) return;
    Installed() = true;
    engine::Engine::AddHook(engine::Engine::Phase::Late, [] { TheOne().Frame(); }, false);
    engine::Engine::AddShutdownHook([] { TheOne().Forget(); });
}

void SetLevels(int64_t levels) { TheOne().config.levels = levels; }

}  // namespace autoplay
