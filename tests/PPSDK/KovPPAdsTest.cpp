// The cash facade over a real redeem SDK (opened from a saved configuration while the server is
// unreachable): what each answer to a reward event shows, who hears the outcome, booking once,
// the store queries, and the start of the redeem SDK from the install attribution.
#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PPSDK/KovPPAds.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "ad_sdk/front/LumenSDK.h"
#include "ad_sdk/front/LumenSDKBase.h"
#include "framework/scenes/BaseScene.h"
#include "framework/boot/GI.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneType.h"
#include "platform/core/Registry.h"
#include "platform/ui/render/Canvas.h"
#include "platform/vendor/AttributionVendor.h"
#include "redeem_sdk/KovStore.h"
#include "redeem_sdk/SdkTestUtil.h"
#include "services/UIManager.h"
#include "support/FakeCash.h"

namespace facadetest {

// An empty scene that gives the scene controller a current one; the refresh events wait until its
// Update() runs.
class FacadeScene : public Vorelle::BaseScene {};

// Stands in for the collect panels: keeps what the facade handed over.
class CollectProbe : public UIMonoBehaviour {
public:
    // Stays empty unless Init receives a CollectPanelParam, so a panel opened with another
    // parameter type is noticed.
    std::optional<PPSDK::CollectPanelParam> given;
    void Init(const std::any& param) override {
        UIMonoBehaviour::Init(param);
        if (auto* p = std::any_cast<PPSDK::CollectPanelParam>(&param)) given = *p;
    }
};

// A screen that sends reward events.
class Screen : public engine::Component, public PPSDK::IKovPPAdsPlayer {
public:
    // What the screen heard, in order, as short strings the tests compare.
    std::vector<std::string> calls;
    // The callback from the latest ShowNopop. The tests call it by hand, in place of an animation
    // that ends.
    std::function<void()> nopopCollect;
    void OnCollectAdFinish(bool bSuc) override { calls.push_back(bSuc ? "finish video" : "finish"); }
    void OnNoThanks() override { calls.push_back("no thanks"); }
    void ShowNopop(const std::string& currency, float value, std::function<void()> animEndCallback) override {
        calls.push_back("nopop " + currency + " " + KovNS::KovBase::FloatToStirng(value));
        nopopCollect = std::move(animEndCallback);
    }
};

}  // namespace facadetest

// Gives the probe the type name that the templates written in Begin() use; Begin() calls the
// registration function before they are loaded.
REGISTER_COMPONENT_AS(CollectProbe, facadetest::CollectProbe, "CollectProbe")

namespace facadetest {
namespace {

using KovNS::PickCondition;
using PPSDK::KovPPAds;
using sdktest::CurrencySpec;

// Builds the configuration the tests open the SDK with. Rates are 100 or 0 and each band has equal
// bounds for its amount, so outcomes do not depend on chance: a coin event pays 1 and an Amazon
// event pays 3.
std::string Economy() {
    CurrencySpec coin;
    coin.bands = {"0,1,1"};  // every amount is 1
    // The second field selects the pick condition an event answers with; "double" arrives as
    // PickCondition::doubleRule. NeverPP has rate 0 and exists to be refused.
    coin.rules = {{"event_with_rate", "direct", "100", "FreePP"},
                  {"event_with_rate", "ad", "100", "PPPuzzle"},
                  {"event_with_rate", "nopop", "100", "ChestPP"},
                  {"event_with_rate", "double", "100", "DoublePP"},
                  {"event_with_rate", "direct", "0", "NeverPP"}};
    coin.items.push_back(sdktest::Item("PayPal100", "100"));
    coin.items.push_back(sdktest::Item("PayPal300", "300"));
    CurrencySpec amazon;
    amazon.currency = "Amazon";
    amazon.bands = {"0,3,3"};
    amazon.rules = {{"event_with_rate", "direct", "100", "FreeAm"}};
    amazon.items.push_back(sdktest::Item("Amazon25", "25"));
    // Diamond has a rule but no items and no collect panel, so it serves both the row that only
    // logs and the query for a missing target item.
    CurrencySpec diamond;
    diamond.currency = "diamond";
    diamond.isFloat = "0";
    diamond.bands = {"0,5,5"};
    diamond.rules = {{"event_with_rate", "direct", "100", "Task"}};
    return sdktest::ConfigText({coin, amazon, diamond});
}

// Tests call Begin() first and Open() second, because Begin() replaces the engine. Between the two
// the facade exists but the SDK is not open, a state some tests check.
class Facade : public sdktest::SdkFixture {
protected:
    void Begin(bool withPanels = true) {
        RegisterComponent_CollectProbe();
        if (withPanels) {
            // Both templates hold nothing but the probe, and both name their root "Collect", which
            // the answer test checks.
            for (const char* path : {"PPCollectPanel", "PPCollectAmazon"})
                content.Write(std::string("Resources/PPPrefabs/") + path + ".json",
                              R"({ "name": "Collect", "rect": { "sizeDelta": [900, 1200] },
                                   "components": [ { "type": "CollectProbe" } ] })");
        }
        testsupport::TestEngine::Options o;
        o.extraAssetRoots = {content.path()};
        if (!withPanels) {
            // The game ships the collect panels: a content of its own holds only the SDK object
            // and the service settings.
            for (const char* file : {"Resources/Load/KovSdk.json", "StreamingAssets/NetConfig.json", "StreamingAssets/wire.key"}) {
                // A file that cannot be opened is copied as an empty one, with no error at this
                // point.
                std::ifstream in(testsupport::SourceDir() + "/assets/" + file);
                content.Write(file, std::string(std::istreambuf_iterator<char>(in), {}));
            }
            // Replaces the asset roots instead of adding to them, so the game's own collect panels
            // cannot be found.
            o.assetRoots = {content.path()};
        }
        // The old engine has to be gone before the next one starts; assigning alone would build
        // the new one first.
        eng.reset();
        eng = std::make_unique<testsupport::TestEngine>(o);
        Vorelle::SceneController::Instance().AttachScene(Vorelle::SceneType::Of<FacadeScene>());
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        // Set directly, so panels have a parent without a scene having to look for the canvas.
        UIManager::Instance().SetMainCanvas(canvas);
        // Records each announced currency in order, which lets the booking test check both when
        // the events arrive and what they name.
        GI::EventCtrl()->AddEvent<PPSDK::PPDLREvent::RefreshCashProgress>(Vorelle::EventHandler::Bind(
            this, "refresh", [this](Vorelle::BaseEvent& ev) {
                refreshed.push_back(static_cast<PPSDK::PPDLREvent::RefreshCashProgress&>(ev).currency);
            }));
        facade = std::make_shared<KovPPAds>(nullptr);
        a = NewScreen("A");
        b = NewScreen("B");
    }
    void Open() { OpenWith(Economy()); }

    Screen* NewScreen(const std::string& name) { return engine::GameObject::Create(name)->AddComponent<Screen>(); }

    // Returns the listed probe panels in the order they were opened; the cast skips null entries
    // and panels of other types.
    std::vector<CollectProbe*> Panels() {
        std::vector<CollectProbe*> out;
        for (auto& p : UIManager::Instance().GetAllPanel())
            if (auto* probe = dynamic_cast<CollectProbe*>(p.get())) out.push_back(probe);
        return out;
    }
    float Cash(const std::string& currency) { return facade->GetCash(currency); }

    testsupport::TempDir content;
    std::shared_ptr<KovPPAds> facade;
    Screen* a = nullptr;
    Screen* b = nullptr;
    std::vector<std::string> refreshed;
};

// Sends one event per row and checks the places where an answer can show: a panel, a call on the
// sender or a log line. The rows share one engine, so panels pile up and each row compares with
// the count taken before it.
TEST_F(Facade, EachAnswerShowsWhatItSaysAndBooksNothingByItself) {
    Begin();
    Open();
    struct Case {
        const char* currency;
        const char* event;
        PickCondition pick;
        const char* panelName;   // the template of the opened panel, "" for none
        const char* screenCall;  // what the sender heard at once, "" for nothing
        const char* warning;     // "" for none
    };
    // Direct and ad open a panel where the currency has one, nopop calls the sender, and
    // doubleRule and diamond leave a log line alone.
    const Case cases[] = {
        {"coin", "FreePP", PickCondition::direct, "PPCollectPanel", "", ""},
        {"coin", "PPPuzzle", PickCondition::ad, "PPCollectPanel", "", ""},
        {"Amazon", "FreeAm", PickCondition::direct, "PPCollectAmazon", "", ""},
        {"coin", "ChestPP", PickCondition::nopop, "", "nopop coin 1", ""},
        {"coin", "DoublePP", PickCondition::doubleRule, "", "", "pick condition doubleRule"},
        {"diamond", "Task", PickCondition::direct, "", "", "show ppAd _eventName:Task pickCondition:direct"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Log and calls are cleared so that an earlier row cannot satisfy this row's checks.
        eng->log().clear();
        a->calls.clear();
        const size_t panelsBefore = Panels().size();
        const KovNS::CanShowResult r = facade->SendEvent(a, a, c.currency, c.event);
        EXPECT_TRUE(r.canShow) << r.reason;
        EXPECT_EQ(r.pickCondition, c.pick);
        EXPECT_EQ(r.currency, c.currency);
        const auto panels = Panels();
        if (*c.panelName) {
            // ASSERT and not EXPECT, because back() on an empty list would be undefined.
            ASSERT_EQ(panels.size(), panelsBefore + 1);
            CollectProbe* panel = panels.back();
            EXPECT_EQ(panel->gameObject()->name(), "Collect");
            ASSERT_TRUE(panel->given);
            EXPECT_EQ(panel->given->result.currency, c.currency);
            EXPECT_EQ(panel->given->player.get(), a);
            EXPECT_TRUE(panel->mask) << "a blocking mask";
        } else {
            EXPECT_EQ(panels.size(), panelsBefore);
        }
        EXPECT_EQ(a->calls, *c.screenCall ? std::vector<std::string>{c.screenCall} : std::vector<std::string>{});
        if (*c.warning) {
            EXPECT_TRUE(eng->log().contains(c.warning)) << eng->log().dump();
        }
        // Lets work put off to later frames run, so that the checks after the loop would see a
        // late booking.
        eng->Step(2);
    }
    // Panels were opened and a nopop was shown, but no collect callback was called, so no balance
    // may have moved.
    for (const char* currency : {"coin", "Amazon", "diamond"}) EXPECT_EQ(Cash(currency), 0.0f) << currency;
    EXPECT_TRUE(refreshed.empty());
    EXPECT_EQ(facade->curPlayer.get(), a);
}

TEST_F(Facade, ARefusedEventShowsNothingAndSaysWhy) {
    Begin();
    struct Case {
        const char* currency;
        const char* event;
        const char* reason;
    };
    // Before the SDK opened every event is refused; after, the gates and unknown names are.
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.event);
        eng->log().clear();
        const KovNS::CanShowResult r = facade->SendEvent(a, a, c.currency, c.event);
        EXPECT_FALSE(r.canShow);
        // rfind from position 0 is a prefix test: the reason must begin with this text, and more
        // may follow.
        EXPECT_EQ(r.reason.rfind(c.reason, 0), 0u) << r.reason;
        EXPECT_TRUE(eng->log().contains(std::string("show pp faild _eventName:") + c.event + " reason:" + c.reason))
            << eng->log().dump();
        EXPECT_TRUE(Panels().empty());
        EXPECT_TRUE(a->calls.empty());
        EXPECT_EQ(facade->curPlayer.get(), a) << "the sender is remembered even when refused";
    };
    // Currency and event are both valid here, so only the state of the SDK can be the cause.
    check({"coin", "FreePP", "kovsdk is not init"});
    Open();
    check({"coin", "NeverPP", "block by rate"});
    check({"coin", "NoSuchEvent", "not found this event pop manager"});
    // FreePP is a known event, so the refusal has to come from the currency.
    check({"gold", "FreePP", "not find this currency gold"});
}

// Opens three rewards and fires each collect callback twice. Coin gets 1 from FreePP and 1 from
// ChestPP, Amazon gets 3, and the second round adds nothing but one warning per callback, hence
// the count of 3.
TEST_F(Facade, TheBookingAddsTheAmountOnceAndAnnouncesItsCurrency) {
    Begin();
    Open();
    facade->SendEvent(a, a, "coin", "FreePP");
    facade->SendEvent(a, a, "Amazon", "FreeAm");
    facade->SendEvent(b, b, "coin", "ChestPP");
    auto panels = Panels();
    ASSERT_EQ(panels.size(), 2u);
    // Checked here because calling an empty std::function below would throw.
    ASSERT_TRUE(b->nopopCollect);

    for (int twice = 0; twice < 2; ++twice) {  // a double tap, a repeated animation end
        panels[0]->given->collect();
        panels[1]->given->collect();
        b->nopopCollect();
    }
    EXPECT_EQ(Cash("coin"), 2.0f) << "FreePP once and ChestPP once";
    EXPECT_EQ(Cash("Amazon"), 3.0f);
    EXPECT_TRUE(refreshed.empty()) << "announced on the scene's loop, not inside the tap";
    // One update delivers the three waiting events in booking order.
    GI::SceneCtrl().CurScene()->Update();  // what the game manager does every frame
    EXPECT_EQ(refreshed, (std::vector<std::string>{"coin", "Amazon", "coin"}));
    EXPECT_EQ(eng->log().count("was booked already; not again", engine::LogLevel::Warning), 3);
}

// Two panels are open at once. If a panel looked up curPlayer when it needed its sender, the first
// one would report to B instead of A.
TEST_F(Facade, EachPanelKeepsTheSenderOfItsEventWhileCurPlayerFollowsTheLatest) {
    Begin();
    Open();
    facade->SendEvent(a, a, "coin", "FreePP");
    EXPECT_EQ(facade->curPlayer.get(), a);
    facade->SendEvent(b, b, "coin", "PPPuzzle");
    EXPECT_EQ(facade->curPlayer.get(), b);
    auto panels = Panels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]->given->player.get(), a) << "the first panel still reports to the first sender";
    EXPECT_EQ(panels[1]->given->player.get(), b);

    // A sender that went away is never called: its panel finds nobody to tell.
    engine::GameObject::Destroy(a->gameObject());
    // After this step the destroyed screen must read as null through the panel's reference, while
    // B's panel is unaffected.
    eng->Step();
    EXPECT_EQ(panels[0]->given->player.get(), nullptr);
    EXPECT_EQ(panels[1]->given->player.get(), b);
    facade->SendEvent(b, b, "coin", "ChestPP");
    EXPECT_EQ(b->calls, std::vector<std::string>{"nopop coin 1"});
}

// With no panel there is nothing for the player to collect or close, so the facade itself has to
// answer the sender. It does so with OnNoThanks a frame later, and the balance stays at 0.
TEST_F(Facade, WithoutAPanelTemplateTheRewardCountsAsDeclinedOnTheNextFrame) {
    Begin(false);
    Open();
    facade->SendEvent(a, a, "coin", "FreePP");
    facade->SendEvent(b, b, "Amazon", "FreeAm");
    EXPECT_TRUE(a->calls.empty()) << "not inside SendEvent";
    EXPECT_EQ(eng->log().count("no collect panel \"PPPrefabs/PPCollectPanel\" for \"FreePP\"; the reward counts as declined",
                               engine::LogLevel::Warning),
              1)
        << eng->log().dump();
    EXPECT_TRUE(eng->log().errors().empty()) << "one clear line, no template error: " << eng->log().dump();
    // One frame is enough for both declines, and each goes to the screen that sent the event.
    eng->Step();
    EXPECT_EQ(a->calls, std::vector<std::string>{"no thanks"});
    EXPECT_EQ(b->calls, std::vector<std::string>{"no thanks"});
    // More frames must not repeat the decline.
    eng->Step(3);
    EXPECT_EQ(a->calls.size(), 1u);
    EXPECT_EQ(Cash("coin"), 0.0f);

    // The sender leaves before the decline arrives: nothing reaches it.
    Screen* c = NewScreen("C");
    facade->SendEvent(c, c, "coin", "PPPuzzle");
    engine::GameObject::Destroy(c->gameObject());
    eng->Step(3);
    EXPECT_FALSE(eng->log().contains("Exception")) << eng->log().dump();
}

// Takes the queries through three stages: no SDK object, an object that is not started, and an
// open SDK. The saved balance can be read from the second stage on, items and currencies only in
// the third.
TEST_F(Facade, StoreQueriesAnswerOnlyWhileOpenAndWarnAboutUnknownCurrencies) {
    Begin();
    KovNS::KovStore::SetFloat(KovNS::KovAchievementManager::CashKey("coin"), 4.5f);  // from an earlier run
    EXPECT_EQ(Cash("coin"), 0.0f) << "no SDK object yet";
    SaveConfig(Economy());
    ASSERT_TRUE(Create());
    EXPECT_EQ(facade->CurStatus(), KovNS::KovStatus::NOT_INIT);
    EXPECT_EQ(Cash("coin"), 4.5f) << "the balance does not wait for the SDK to open";
    EXPECT_FALSE(facade->GetAllItems("coin"));
    EXPECT_FALSE(facade->GetAllCurrency());
    // A default Cents is the answer when there is no target to report.
    EXPECT_EQ(facade->GetTargetValue("coin"), engine::Cents());

    Init();
    ASSERT_TRUE(WaitOutcome());
    EXPECT_EQ(facade->CurStatus(), KovNS::KovStatus::KOV_OPEN);
    EXPECT_EQ(facade->GetAllCurrency(), (std::vector<std::string>{"coin", "Amazon", "diamond"}));
    ASSERT_TRUE(facade->GetAllItems("coin"));
    EXPECT_EQ(facade->GetAllItems("coin")->size(), 2u);
    // Index 1 is the second item in the order Economy() adds them; 2 and -1 lie just outside the
    // list on either side.
    EXPECT_EQ(facade->GetKovItemByIndex("coin", 1)->name, "PayPal300");
    EXPECT_FALSE(facade->GetKovItemByIndex("coin", 2));
    EXPECT_FALSE(facade->GetKovItemByIndex("coin", -1));
    // The target is PayPal100, the first and cheaper of the two items; its price of 100 equals
    // 10000 cents.
    EXPECT_EQ(facade->GetTargetValue("coin"), engine::Cents(10000));
    EXPECT_EQ(facade->GetTargetItem("Amazon").name, "Amazon25");

    // Cleared so that the count below covers just the two queries that follow.
    eng->log().clear();
    EXPECT_EQ(facade->GetTargetValue("iPhone12Pro"), engine::Cents());
    const KovNS::KovItem none = facade->GetTargetItem("diamond");  // a currency without items
    EXPECT_EQ(none.price, engine::Cents());
    EXPECT_EQ(none.name, "");
    EXPECT_TRUE(none.conditions.empty());
    // One warning is for the unknown iPhone12Pro, the other for diamond, which is configured but
    // has no items.
    EXPECT_EQ(eng->log().count("你传的货币类型有误 _currency:", engine::LogLevel::Warning), 2) << eng->log().dump();
}

TEST(FacadeMail, CheckEmailTakesPlainAndBracketedAddresses) {
    KovPPAds facade(nullptr);
    // The rows mark the limits: the ending "co" passes while "c" and "toolong" fail, a numeric
    // host passes with or without brackets, and an empty name, a space or a second @ fails.
    const std::pair<const char*, bool> cases[] = {
        {"ann.lee_01-x@mail.example.com", true}, {"a@b.co", true},        {"a@[10.0.0.1]", true},
        {"a@1.2.3.4", true},                     {"a@example", false},     {"@example.com", false},
        {"a b@example.com", false},              {"a@example.c", false},   {"a@example.toolong", false},
        {"", false},                             {"a@@example.com", false},
    };
    for (auto [mail, ok] : cases) EXPECT_EQ(facade.CheckEmail(mail), ok) << mail;
}

// ---- the start of the redeem SDK through the hub ----

class FacadeStart : public sdktest::SdkFixture {
protected:
    void TearDown() override {
        // The callbacks capture this fixture, so they must be cleared before it goes away.
        // Exists() avoids building a hub just to clear it.
        if (PPSDK::PPSDKHub::Exists()) {
            PPSDK::PPSDKHub::Instance().InitPPComplated = nullptr;
            PPSDK::PPSDKHub::Instance().InitFailed = nullptr;
        }
        // The configured answer is static state and would otherwise carry over into the next test.
        engine::vendor::AttributionVendor::Reset();
        SdkFixture::TearDown();
    }
    // Builds the hub as the boot does; its facade starts the SDK when attribution arrives.
    PPSDK::PPSDKHub& Hub() {
        adapter = testsupport::InstallFakeAdapter();
        PPSDK::PPSDKHub& hub = PPSDK::PPSDKHub::Instance();
        // Counters instead of flags, so a callback raised twice is noticed.
        hub.InitPPComplated = [this] { ++ready; };
        hub.InitFailed = [this] { ++failed; };
        return hub;
    }
    std::shared_ptr<testsupport::FakeAdapter> adapter;
    int ready = 0, failed = 0;
};

TEST_F(FacadeStart, AttributionStartsTheRedeemSdkOnceWithTheDeviceAndChannel) {
    engine::vendor::AttributionVendor::Answer answer;
    answer.source = "ads_net";
    answer.campaign = "spring";
    // Set, like the saved configuration below, before the hub is built, so that both are in place
    // when the start runs.
    engine::vendor::AttributionVendor::Configure(answer);
    SaveConfig(Economy());
    PPSDK::PPSDKHub& hub = Hub();
    ASSERT_NE(std::dynamic_pointer_cast<KovPPAds>(hub.PPAds), nullptr) << "the facade is in the hub's slot";
    EXPECT_EQ(hub.CurStatus(), KovNS::KovStatus::NOT_INIT);
    // Waits for either outcome, so a failed start ends the wait early and shows in the counters.
    ASSERT_TRUE(testsupport::PumpUntil(*eng, [&] { return ready + failed > 0; }, 20)) << eng->log().dump();
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(hub.CurStatus(), KovNS::KovStatus::KOV_OPEN);

    KovNS::KovSdk* sdk = KovNS::KovSdk::GetInstance();
    ASSERT_NE(sdk, nullptr);
    auto device = LumenSDKNS::LumenSDK::GetStaticInfo();
    ASSERT_NE(device, nullptr);
    // The channel comes from the answer's source, not from its campaign.
    EXPECT_EQ(sdk->initInfo.channel, "ads_net");
    EXPECT_EQ(sdk->initInfo.system, "android");
    EXPECT_EQ(sdk->initInfo.gameId, device->gameName);
    EXPECT_EQ(sdk->initInfo.deviceId, device->deviceid);
    EXPECT_EQ(sdk->initInfo.idfa, device->idfa);
    EXPECT_EQ(sdk->initInfo.packageName, device->pn);
    // The comparison with the device info would also hold if both ids were empty.
    EXPECT_FALSE(sdk->initInfo.deviceId.empty());
    EXPECT_TRUE(eng->log().contains("run into the loader")) << "the facade's loader saw the ad SDK's configuration";

    // A late second answer of the vendor starts nothing and raises nothing.
    auto facade = std::dynamic_pointer_cast<KovPPAds>(hub.PPAds);
    LumenSDKNS::AttributionInfo again;
    again.network = "Organic";
    // Names another network on purpose: a second start would change the channel to "Organic" and
    // raise ready to 2.
    facade->GetAttribution(again);
    eng->Step(5);
    EXPECT_EQ(sdk->initInfo.channel, "ads_net");
    EXPECT_EQ(ready, 1);
}

TEST_F(FacadeStart, ANeverOpeningSdkRaisesTheFailedCallbackOnce) {
    PPSDK::PPSDKHub& hub = Hub();  // no saved copy, no server: three passes, then closed
    ASSERT_TRUE(testsupport::PumpUntil(*eng, [&] { return ready + failed > 0; }, 20, 0.25)) << eng->log().dump();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(hub.CurStatus(), KovNS::KovStatus::KOV_CLOSE);
    // Gives a second report time to appear after the SDK has closed.
    eng->Step(10, 1.0);
    EXPECT_EQ(failed, 1);
}

TEST_F(FacadeStart, ARedeemSdkDebugLineFollowsTheAdSdksFlag) {
    // With the redeem SDK's own flag off, only the ad SDK's flag can let the line through.
    KovNS::KovBase::SetDebug(false);
    // Going from true to false also shows that the flag is read for each line and not remembered
    // from the first.
    for (bool adDebug : {true, false}) {
        LumenSDKNS::LumenSDKBase::debug = adDebug;
        eng->log().clear();
        KovNS::KovBase::Log("probe line");
        EXPECT_EQ(eng->log().contains("kov:probe line"), adDebug);
    }
    // The flag is static, so it is put back to off for the tests that follow.
    LumenSDKNS::LumenSDKBase::debug = false;
}

}  // namespace
}  // namespace facadetest
