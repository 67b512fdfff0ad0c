#pragma once
// The wallet and progress screens on a bare scene (PPWidget: a loader and a canvas) with the real
// templates: a cash facade whose balances, items and mail check the test sets, the facade records
// the cash-out submissions, a fake UTC clock, and stand-ins for the cash-out flow's panels (which
// this layer opens by path) unless a test wants them missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PPSDK/CashItems.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "cash_screens/wallet/GetCutDownTime.h"
#include "framework/boot/GI.h"
#include "platform/core/UtcDateTime.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/net/NetConfig.h"
#include "platform/ui/widgets/Text.h"
#include "services/Alert.h"
#include "services/GameUtility.h"
#include "services/UIManager.h"
#include "support/FakeCash.h"
#include "support/PanelTaps.h"
#include "support/TestEngine.h"
#include "platform/net/NetTestUtil.h"

namespace wallettest {

class WalletFacade : public testsupport::FakeCashFacade {
public:
    std::map<std::string, float> cash;
    float GetCash(const std::string& currency) override {
        auto it = cash.find(currency);
        return it == cash.end() ? 0.0f : it->second;
    }
    bool CheckEmail(const std::string& mail) override { return mail.find('@') != std::string::npos; }
};

inline KovNS::KovItem Item(const std::string& currency, const std::string& name, float value,
                           std::vector<KovNS::KovItemCondition> conditions = {}) {
    return KovNS::KovItem{currency, name, *engine::Cents::FromFloat(value), std::move(conditions)};
}

// The stand-in economy: three PayPal items, two gift cards, the phone prize.
inline void StockItems(WalletFacade& f) {
    f.items["coin"] = {Item("coin", "PayPal100", 100), Item("coin", "PayPal300", 300), Item("coin", "PayPal500", 500)};
    f.items["Amazon"] = {Item("Amazon", "Amazon25", 25), Item("Amazon", "Amazon50", 50)};
    f.items["iPhone12Pro"] = {Item("iPhone12Pro", "iPhone12Pro", 100, {{"show_ad_number", 10, "", ">="}})};
}

class WalletTest : public ::testing::Test {
protected:
    // 2026-03-14T12:00:00Z
    static UtcDateTime Noon() { return *UtcDateTime::FromParts(2026, 3, 14, 12, 0, 0); }
    static constexpr const char* kFlowPanels[] = {"PPTipCash",          "PPCashOut",      "PPBindMail",
                                                  "PPCashConditon",     "PPCashConditoAmazon",
                                                  "PPCashOutSuccess",   "PPReviewProgress"};

    void SetUp() override { Start(true); }
    void TearDown() override { Stop(); }

    // withFlowPanels: stand-ins for the panels of the cash-out flow exist.
    void Start(bool withFlowPanels) {
        content = std::make_unique<testsupport::TempDir>();
        // The bare scene, with a screen canvas for the panels.
        content->Write("Scenes/PPWidget.json", R"({ "name": "PPWidget", "objects": [
            { "name": "GameLoader", "components": [ { "type": "GameLoader" } ] },
            { "name": "Canvas", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
              "components": [ { "type": "Canvas" }, { "type": "CanvasScaler", "referenceResolution": [1080, 1920], "match": 0 },
                              { "type": "GraphicRaycaster" } ] } ] })");
        // Without them the shipped flow panels are shadowed by files that are no template, so
        // the flow meets a panel it cannot open.
        for (const char* name : kFlowPanels)
            content->Write(std::string("Resources/PPPrefabs/") + name + ".json",
                           withFlowPanels ? std::string(R"({ "name": ")") + name +
                                                R"(", "rect": {"stretch": true}, "components": [{"type": "UIMonoBehaviour"}]})"
                                          : std::string("not a template"));
        testsupport::TestEngine::Options o;
        o.clockStart = Noon().ToTimePoint();
        o.extraAssetRoots = {content->path()};
        eng = std::make_unique<testsupport::TestEngine>(o);
        engine::NetConfig::Reset();
        // No time server answers here: the device clock (the fake one) stands in at once.
        EXPECT_TRUE(engine::NetConfig::ApplyOption("--time-url", "http://127.0.0.1:9"));
        Boot();
    }
    void Stop() {
        eng.reset();
        content.reset();
        GameUtility::SetRandomSource({});
        engine::NetConfig::Reset();
    }
    // A bare scene with a canvas, then the facade.
    void Boot() {
        engine::SceneManager::LoadScene("PPWidget");
        eng->Step(2);
        ASSERT_EQ(engine::SceneManager::ActiveSceneName(), "PPWidget") << eng->log().dump();
        facade = std::make_shared<WalletFacade>();
        PPSDK::PPSDKHub::Instance().PPAds = facade;
        StockItems(*facade);
    }
    // The process ends and starts again on the same store.
    void Restart() {
        engine::Engine::Shutdown();
        ASSERT_TRUE(engine::Settings::Open(eng->dataDir()));
        Boot();
    }

    // An instance of a template under the canvas.
    engine::GameObject* Show(const std::string& path) {
        engine::GameObject* go = engine::Instantiate(path, UIManager::Instance().MainCanvas());
        EXPECT_NE(go, nullptr) << path << "\n" << eng->log().dump();
        eng->Step();
        return go;
    }
    // A panel opened through the panel manager, as the game opens it.
    engine::GameObject* Open(const std::string& path) {
        UIMonoBehaviour* panel = cash_screens::OpenPanel(path);
        EXPECT_NE(panel, nullptr) << path << "\n" << eng->log().dump();
        eng->Step();
        return panel ? panel->gameObject() : nullptr;
    }
    // Starts the wallet countdown (a fresh one: the first instance is the live one).
    GetCutDownTime* StartCountdown() {
        auto* c = engine::GameObject::Create("GetCutDownTime")->AddComponent<GetCutDownTime>();
        Settle(c);
        return c;
    }
    // Runs frames until the component's server-time request has been answered.
    void Settle(engine::Component* c) {
        EXPECT_TRUE(testsupport::PumpUntil(*eng, [c] { return engine::Coroutines::RunningCount(c) == 0; }));
    }
    // The countdown started `hoursAgo` hours before now.
    void StoreWalletStart(double hoursAgo) {
        const auto start = UtcDateTime::Now().AddSeconds(static_cast<int64_t>(-hoursAgo * 3600));
        engine::Settings::SetString(PPSDK::PPWidgetConfig::startWalletDateKey, start.ToString());
    }

    static std::string Setting(const char* key) { return engine::Settings::GetString(key); }
    static void SetSetting(const char* key, const std::string& v) { engine::Settings::SetString(key, v); }

    // Names of the open panels' objects, oldest first (toasts as "Alert:<text>").
    static std::vector<std::string> Panels() {
        std::vector<std::string> out;
        for (const auto& p : UIManager::Instance().GetAllPanel()) {
            if (!p || !p->IsRunning()) continue;
            if (auto* a = dynamic_cast<Alert*>(p.get()))
                out.push_back("Alert:" + (a->info ? a->info->text : std::string()));
            else
                out.push_back(p->gameObject()->name());
        }
        return out;
    }
    static bool PanelOpen(const std::string& name) {
        for (const std::string& p : Panels())
            if (p == name) return true;
        return false;
    }
    static void CloseAll() {
        auto panels = UIManager::Instance().GetAllPanel();
        for (auto& p : panels)
            if (p) p->Close();
    }
    static engine::GameObject* Child(engine::GameObject* root, const std::string& path) {
        engine::GameObject* go = root ? root->FindChild(path) : nullptr;
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    static std::string TextOf(engine::GameObject* root, const std::string& path) {
        engine::GameObject* go = Child(root, path);
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : std::string("<no text>");
    }
    void Tap(engine::GameObject* go) { testsupport::TapOn(*eng, go); }

    std::unique_ptr<testsupport::TempDir> content;
    std::unique_ptr<testsupport::TestEngine> eng;
    std::shared_ptr<WalletFacade> facade;
    // The cash-out requests the screens sent through the facade, kept for the test to answer.
    std::vector<testsupport::FakeCashFacade::Review>& Sent() { return facade->reviews; }
};

}  // namespace wallettest
