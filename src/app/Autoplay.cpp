// The autoplay's frame: notices when nothing moves any more, waits for the hand to settle and
// hands the frame to the navigation or, on the board, to the board strategy.
#include "app/Autoplay.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "app/AutoplayBoard.h"
#include "app/AutoplayCashOut.h"
#include "app/AutoplayGestures.h"
#include "app/AutoplayNavigation.h"
#include "app/AutoplayRun.h"
#include "cash_screens/rewards/BoxReward_P.h"
#include "game/board/BoardProbe.h"
#include "game/board/GameCtrl.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/net/Http.h"
#include "services/UIManager.h"

namespace autoplay {
namespace {

class Player {
public:
    Config config;

    void Frame() {
        // The loading screen waits on the network, whose time-outs are real seconds: while a
        // request is out, frames there pass at a player's pace, or game time would outrun them.
        if (engine::SceneManager::ActiveSceneName() == "PPLoading" && engine::Http::InFlight() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        // Waiting on the wall clock (a request out, a video loading), the wall clock is what
        // counts: game time at a fixed step would run out long before any network time-out.
        const auto now = std::chrono::steady_clock::now();
        const double wall = lastFrame_ ? std::chrono::duration<double>(now - *lastFrame_).count() : 0;
        lastFrame_ = now;
        stuckTime_ += run_.waitedRealTime ? wall : engine::Time::unscaledDeltaTime();
        run_.waitedRealTime = false;
        board_.CountJoins();
        const std::string print = Fingerprint();
        if (print != lastPrint_) {
            lastPrint_ = print;
            stuckTime_ = 0;
        }
        if (stuckTime_ > config.stuckSeconds) {
            engine::Log::Error("autoplay: stuck for " + std::to_string(static_cast<int>(config.stuckSeconds)) +
                               " s at [" + print + "]");
            engine::Application::Quit(3);
            return;
        }
        if (!hand_.Ready()) return;
        if (engine::SceneManager::HasPendingLoad()) return;
        if (nav_.WatchAd()) return;
        // The cash-out flow's panels are answered in whatever scene they open.
        if (UIMonoBehaviour* top = Navigator::TopPanel(); top && cashOut_.Panel(top)) return;

        const std::string& scene = engine::SceneManager::ActiveSceneName();
        if (scene == "StartScene") nav_.StartScene();
        else if (scene == "PlayScene") nav_.PictureList();
        else if (scene == "GameScene")
            if (GameCtrl* ctrl = BoardProbe::FindBoard()) board_.Frame(*ctrl);
    }

    void SetConsent(bool accept) { run_.consentAccept = accept; }

    // Engine shutdown: no pointer may outlive the engine.
    void Forget() {
        hand_.Drop();
        hand_.tapped = nullptr;
        run_.leftBoard = nullptr;
        board_.Forget();
        nav_.Forget();
        cashOut_.Forget();
    }

private:
    std::string Fingerprint() const {
        std::string s = engine::SceneManager::ActiveSceneName();
        s += " panels=" + std::to_string(UIManager::Instance().GetPanelCount());
        s += " next=" + std::to_string(run_.finished);
        if (auto* boxes = dynamic_cast<BoxReward_P*>(Navigator::TopPanel()))
            s += " boxes=" + std::to_string(boxes->useKey) + " keys=" + std::to_string(boxes->keyCount);
        if (GameCtrl* c = BoardProbe::FindBoard()) {
            const BoardProbe probe(*c);
            s += " over=" + std::to_string(probe.Count(GirdStatus::GS_Over)) +
                 " tray=" + std::to_string(probe.Count(GirdStatus::GS_Scroll)) +
                 " groups=" + std::to_string(probe.board().groups().size());
        }
        return s;
    }

    Run run_;
    Hand hand_;
    Navigator nav_{run_, hand_};
    CashOutPlayer cashOut_{run_, hand_};
    BoardPlayer board_{config, run_, hand_, nav_};
    double stuckTime_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastFrame_;
    std::string lastPrint_;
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
    engine::Engine::SetLateStep(engine::Owner::Process(), engine::Engine::LateStep::Driver, [] { TheOne().Frame(); });
    engine::Engine::AddShutdownHook(engine::Owner::Process(), [] { TheOne().Forget(); });
}

void SetLevels(int64_t levels) { TheOne().config.levels = levels; }

void SetConsent(bool accept) { TheOne().SetConsent(accept); }

}  // namespace autoplay
