#pragma once
// The cash-out screens on a scene of their own: a canvas, the task host, a stand-in cash facade
// (the SDK's real mail check, balances and counts set by the test, cash-out submissions kept for
// the test to answer), a fresh store, a fake UTC clock and taps through the event system. Panels
// come from the real templates.
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "framework/scenes/BaseScene.h"
#include "framework/boot/GI.h"
#include "framework/boot/GameLoader.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneType.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/net/NetConfig.h"
#include "platform/ui/render/Canvas.h"
#include "redeem_sdk/KovBase.h"
#include "services/Alert.h"
#include "services/GameUtility.h"
#include "services/UIManager.h"
#include "support/FakeCash.h"
#include "support/PanelTaps.h"
#include "support/TestEngine.h"

namespace cashtest {

class CashTestScene : public Vorelle::UniformScene {};

class CashFacade : public testsupport::FakeCashFacade {
public:
    bool CheckEmail(const std::string& mail) override { return KovNS::KovBase::CheckEmail(mail); }
    // The SDK's cents when a test sets them (a float total cannot hold every cent).
    std::optional<int64_t> cents;
    engine::Cents GetCashCents(const std::string& currency) override {
        return cents ? engine::Cents(*cents) : FakeCashFacade::GetCashCents(currency);
    }
};

struct RefreshWatcher {
    std::vector<std::string> currencies;
    void OnEvent(PPSDK::PPDLREvent::RefreshCashProgress& ev) { currencies.push_back(ev.currency); }
};

class CashScreens : public ::testing::Test {
protected:
    void SetUp() override {
        eng = std::make_unique<testsupport::TestEngine>();
        engine::NetConfig::Reset();  // no time server: the (fake) device clock stands in
        facade = std::make_shared<CashFacade>();
        PPSDK::PPSDKHub::Instance().PPAds = facade;
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        auto& scenes = Vorelle::SceneController::Instance();
        scenes.AttachScene(Vorelle::SceneType::Of<CashTestScene>());
        GameLoader::CreateSceneCoroutineObject();
        scenes.CurScene()->Init();
        GI::EventCtrl()->AddEvent<PPSDK::PPDLREvent::RefreshCashProgress>(
            Vorelle::EventHandler::Bind(&refresh, &RefreshWatcher::OnEvent, "OnEvent"));
        engine::Canvas::UpdateCanvases();
    }
    void TearDown() override { eng.reset(); }

    template <class T>
    T* Open(const std::string& path, std::any param = {}, UIMonoBehaviour::ClosedCallback callback = nullptr) {
        PanelTemplate t = GameUtility::LoadPrefab(path);
        EXPECT_TRUE(t) << path;
        if (!t) return nullptr;
        // The test's callback: the test outlives every panel it opens.
        auto* panel = dynamic_cast<T*>(
            UIManager::Instance().Create(engine::Owner::Process(), t, param, PanelMaskMode::Block, std::move(callback)));
        EXPECT_NE(panel, nullptr) << path << " does not carry the expected class";
        engine::Canvas::UpdateCanvases();
        Step(1);
        EXPECT_FALSE(eng->log().contains("Load error")) << eng->log().dump();
        return panel;
    }

    // Frames with the scene's update (what the game manager does every frame): posted events
    // are delivered there.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            eng->Step(1);
            if (auto* scene = GI::SceneCtrl().CurScene()) scene->Update();
        }
    }
    void Seconds(double s) { Step(static_cast<int>(s * 60 + 0.5)); }
    void Tap(const engine::Component* c) {
        ASSERT_NE(c, nullptr);
        testsupport::TapOn(*eng, c->gameObject());
    }

    template <class T>
    static T* Top() {
        return testsupport::TopPanel<T>();
    }
    // Messages of the toasts on screen, oldest first.
    static std::vector<std::string> Toasts() {
        std::vector<std::string> out;
        for (const auto& p : UIManager::Instance().GetAllPanel())
            if (auto* a = dynamic_cast<Alert*>(p.get()); a && a->IsRunning() && a->info) out.push_back(a->info->text);
        return out;
    }
    static bool Toasted(const std::string& message) {
        for (const auto& t : Toasts())
            if (t == message) return true;
        return false;
    }

    static std::string Stored(const char* key) { return engine::Settings::GetString(key); }

    std::unique_ptr<testsupport::TestEngine> eng;
    std::shared_ptr<CashFacade> facade;
    engine::GameObject* canvas = nullptr;
    RefreshWatcher refresh;
};

}  // namespace cashtest
