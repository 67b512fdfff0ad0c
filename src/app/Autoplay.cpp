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
#include "game/screens/LoadPress.h"
#include "game/screens/StartSceneCtrl.h"
#include "game/win/PlayWin.h"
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
#include "services/UIManager.h"

namespace autoplay {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr int kSettleFrames = 8;     // quiet frames before the next gesture
constexpr int kMaxBackToTray = 2;    // pieces dropped back into the tray per board
constexpr int kMaxParks = 3;         // pieces parked away from home to be joined per board
constexpr int kMaxSwipes = 6;        // tray swipes spent looking for one neighbour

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
    std::optional<GirdCell> parked_;     // a loose piece waiting for its neighbour
    engine::Ref<engine::Button> tapped_; // a button already pressed, not to be pressed twice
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

    void StartScene() {
        auto ctrls = InCanvas<StartSceneCtrl>();
        if (ctrls.empty()) return;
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
        if (auto* offer = dynamic_cast<GetSecondTip*>(panel)) {
            if (Usable(offer->tipBtn.get()) && tapped_.get() != offer->tipBtn.get()) Tap(offer->tipBtn.get(), "hint offer");
            return;
        }
        if (auto* win = dynamic_cast<PlayWin*>(panel)) {
            engine::Button* next = win->NextBtn.get();
            if (Usable(next) && tapped_.get() != next) {
                Tap(next, "next");
                ++finished_;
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
            backToTray_ = parks_ = swipes_ = lastGroups_ = 0;
            parked_.reset();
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
        PlayBoard();
    }
    std::optional<float> tray_;
    int lastGroups_ = 0;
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

    void PlayBoard() {
        std::vector<GirdItem*> loose = With(GirdStatus::GS_Move);
        const int groups = static_cast<int>(c_->CurConnects.size());
        if (groups > lastGroups_) joinsSeen_ += groups - lastGroups_;
        lastGroups_ = groups;
        // A group: take it home by one of its members.
        for (GirdItem* it : loose)
            if (InGroup(it))
                if (auto grip = Grip(it)) {
                    engine::Log::Info("autoplay: take a group home");
                    Move(it, *grip, HomeOnScreen(it));
                    parked_.reset();
                    return;
                }
        std::vector<GirdItem*> tray = VisibleTray();
        // A lone loose piece: bring a tray neighbour beside it, or take it home.
        for (GirdItem* it : loose) {
            if (InGroup(it)) continue;
            const GirdCell cell = it->curPos;
            GirdItem* neighbour = nullptr;
            for (GirdCell d : {GirdCell{0, 1}, GirdCell{0, -1}, GirdCell{1, 0}, GirdCell{-1, 0}})
                if (GirdItem* n = Item({cell.x + d.x, cell.y + d.y}); n && n->itemStatus == GirdStatus::GS_Scroll) {
                    if (std::find(tray.begin(), tray.end(), n) != tray.end()) {
                        neighbour = n;
                        break;
                    }
                    if (!neighbour) neighbour = n;
                }
            if (neighbour && parked_ && *parked_ == cell) {
                if (std::find(tray.begin(), tray.end(), neighbour) != tray.end()) {
                    const Vec2 off = it->transform().localPosition().xy() - it->localPos.xy();
                    engine::Log::Info("autoplay: drop a piece beside its neighbour");
                    Lift(*Grip(neighbour), BoardToScreen(neighbour->localPos.xy() + off));
                    return;
                }
                if (swipes_ < kMaxSwipes) {
                    Swipe(neighbour);
                    return;
                }
            }
            if (auto grip = Grip(it)) {
                engine::Log::Info("autoplay: take a loose piece home");
                Move(it, *grip, HomeOnScreen(it));
                parked_.reset();
                return;
            }
        }
        if (tray.empty()) {
            if (!With(GirdStatus::GS_Scroll).empty() && swipes_ < 40) Swipe(With(GirdStatus::GS_Scroll).front());
            else Wait("no piece to move");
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
        if (parks_ < kMaxParks && loose.empty()) {
            if (auto spot = ParkingSpot(piece)) {
                ++parks_;
                swipes_ = 0;
                parked_ = piece->curPos;
                engine::Log::Info("autoplay: park a piece away from home");
                Lift(grip, HomeOnScreen(Item(*spot)));
                return;
            }
        }
        engine::Log::Info("autoplay: drop a piece on its home");
        Lift(grip, HomeOnScreen(piece));
    }

    // A cell two steps away whose shift keeps a tray neighbour's shifted cell on the board too.
    std::optional<GirdCell> ParkingSpot(GirdItem* piece) const {
        const GirdCell p = piece->curPos;
        for (GirdCell s : {GirdCell{2, 0}, GirdCell{-2, 0}, GirdCell{0, 2}, GirdCell{0, -2}, GirdCell{3, 0}, GirdCell{-3, 0}}) {
            const GirdCell to{p.x + s.x, p.y + s.y};
            if (!c_->InGrid(to)) continue;
            for (GirdCell d : {GirdCell{0, 1}, GirdCell{0, -1}, GirdCell{1, 0}, GirdCell{-1, 0}}) {
                GirdItem* n = Item({p.x + d.x, p.y + d.y});
                if (n && n->itemStatus == GirdStatus::GS_Scroll && c_->InGrid({to.x + d.x, to.y + d.y})) return to;
            }
        }
        return std::nullopt;
    }

    // Drags the tray sideways to bring `target` towards the middle of its view.
    void Swipe(GirdItem* target) {
        ++swipes_;
        const engine::Rect view = TrayView();
        const float mid = view.x + view.width * 0.5f;
        float dx = mid - At(target).x;
        dx = std::clamp(dx, -view.width * 0.7f, view.width * 0.7f);
        const float startX = dx < 0 ? view.x + view.width * 0.85f : view.x + view.width * 0.15f;
        const Vec2 from{startX, view.y + view.height * 0.5f};
        engine::Log::Info("autoplay: swipe the tray");
        auto& p = Begin();
        p.Press(from).MoveTo(from + Vec2{dx < 0 ? -12.0f : 12.0f, 0}, 1).MoveTo(from + Vec2{dx, 0}, 10).Wait(1).Release().Wait(2);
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
