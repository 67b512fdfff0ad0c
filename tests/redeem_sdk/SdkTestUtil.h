#pragma once
// Test scaffolding for the redeem SDK: a fresh engine with the SDK object created from its
// template, analytics captured, and helpers to open the SDK from a configuration document.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/net/Http.h"
#include "platform/net/JsonText.h"
#include "platform/net/NetConfig.h"
#include "platform/net/NetTestUtil.h"
#include "platform/core/Privacy.h"
#include "platform/net/StandInServer.h"
#include "platform/net/WireCodec.h"
#include "redeem_sdk/KovAnalytics.h"
#include "redeem_sdk/KovApi.h"
#include "redeem_sdk/KovBase.h"
#include "redeem_sdk/KovRandom.h"
#include "redeem_sdk/KovSdk.h"
#include "redeem_sdk/KovStore.h"
#include "platform/core/Application.h"
#include "support/TestEngine.h"

namespace sdktest {

// What the success and failure callbacks of one cash-out request heard.
struct ReviewOutcome {
    // Counted rather than flagged, so that a callback called twice is noticed.
    int successes = 0, failures = 0;
    std::string reviewId;
    int64_t timestamp = 0;
    long code = 0;
    std::string message;
    // The delegates hold this object's address, so it has to stay in place until the answer has
    // come or the engine is gone.
    KovNS::ReviewSuccessDelegate Success() {
        return [this](const std::string& id, int64_t ts) {
            ++successes;
            reviewId = id;
            timestamp = ts;
        };
    }
    KovNS::ReviewFailDelegate Fail() {
        return [this](long c, const std::string& m) {
            ++failures;
            code = c;
            message = m;
        };
    }
    bool done() const { return successes + failures > 0; }
};


using OJson = nlohmann::ordered_json;

// The log test expects deviceId as d*** and idfa as a***, so the first letters of these two values
// matter.
inline KovNS::InitInfo Info() {
    KovNS::InitInfo i;
    i.gameId = "puzzle";
    i.system = "android";
    i.idfa = "adv-777";
    i.gameVersion = "1.0.0";
    i.deviceId = "device-42";
    i.channel = "Organic";
    i.packageName = "com.vorelle.picturepuzzle";
    return i;
}

// A configuration document with one currency; pieces can be replaced per test.
struct CurrencySpec {
    std::string currency = "coin";
    // A text, as are the amounts and parameters: "1" allows fractions and "0" rounds amounts down.
    std::string isFloat = "1";
    std::string cashRule = "cost_total";
    // Each text is a total, a minimum and a maximum; the band applies once the total has been
    // reached.
    std::vector<std::string> bands = {"0,1,2"};
    // {name, pick, param, event, coin_rule_name, coin_num}
    std::vector<std::vector<std::string>> rules;
    // {item_name, value, conditions as [name, param, op]...}
    OJson items = OJson::array();
};

inline OJson CurrencyJson(const CurrencySpec& c) {
    OJson cur = OJson::object();
    cur["currency"] = c.currency;
    cur["is_float"] = c.isFloat;
    cur["item_configs"] = c.items;
    OJson rules = OJson::array();
    // The first four columns are required, and at() throws when a row is shorter. The last two are
    // left out of the document when absent, not written as empty texts.
    for (auto& r : c.rules) {
        OJson o = OJson::object();
        o["name"] = r.at(0);
        o["pick_condition"] = r.at(1);
        o["param"] = r.at(2);
        o["event"] = r.at(3);
        if (r.size() > 4) o["coin_rule_name"] = r[4];
        if (r.size() > 5) o["coin_num"] = r[5];
        rules.push_back(o);
    }
    cur["pop_rules"] = rules;
    OJson bands = OJson::array();
    // Each band becomes an object with a single param, for example {"param":"0,1,2"}.
    for (auto& b : c.bands) bands.push_back(OJson{{"param", b}});
    cur["cash_rule"] = OJson{{"name", c.cashRule}, {"params", bands}};
    return cur;
}

inline std::string ConfigText(const std::vector<CurrencySpec>& currencies, bool isSuccess = true) {
    OJson doc = OJson::object();
    doc["isSuccess"] = isSuccess;
    OJson list = OJson::array();
    for (auto& c : currencies) list.push_back(CurrencyJson(c));
    // The odd spelling of the key is part of the format; the economy file given to the server uses
    // it too.
    doc["data"] = OJson{{"mulit_currency", list}};
    return engine::JsonText::Write(doc);
}

inline OJson Item(const std::string& name, const std::string& value, OJson conditions = OJson::array()) {
    return OJson{{"item_name", name}, {"value", value}, {"item_conditions", conditions}};
}

// A fresh engine; the SDK object is created by Create(). Analytics land in `events`.
class SdkFixture : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::TestEngine> eng = std::make_unique<testsupport::TestEngine>();
    std::vector<std::pair<std::string, KovNS::AnalyticsParams>> events;
    std::optional<std::string> openedWith, failedWith;
    int openCalls = 0, failCalls = 0;
    // Nothing listens here: the SDK's requests fail at once.
    std::string deadUrl;

    void SetUp() override {
        // A player who accepted; the privacy tests answer otherwise.
        engine::Privacy::Answer(engine::PrivacyAnswer::Accept);
        engine::NetConfig::Reset();
        KovNS::KovBase::SetDebug(true);
        KovNS::KovBase::postTimeoutMs = 15000;
        KovNS::KovRandom::Seed(1234);
        KovNS::KovAnalytics::SetSink([this](const std::string& e, const KovNS::AnalyticsParams& p) {
            events.emplace_back(e, p);
        });
        testsupport::StandInServer gone(nullptr);
        deadUrl = gone.url();
        gone.Stop();
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", deadUrl));
    }
    void TearDown() override {
        eng.reset();
        KovNS::KovAnalytics::SetSink(nullptr);
        KovNS::KovBase::SetDebug(false);
        KovNS::KovBase::postTimeoutMs = 15000;
        engine::NetConfig::Reset();
    }

    KovNS::KovSdk* Create() {
        engine::GameObject* go = engine::Instantiate("Load/KovSdk");
        EXPECT_TRUE(go);
        return go ? go->GetComponent<KovNS::KovSdk>() : nullptr;
    }
    void Init(const KovNS::InitInfo& info = Info()) {
        KovNS::KovApi::Init(
            engine::Owner::Process(), info,
            [this](const KovNS::KovConfig&) {
                ++openCalls;
                openedWith = "open";
            },
            [this](const std::string& msg) {
                ++failCalls;
                failedWith = msg;
            });
    }
    // Runs frames until the SDK opened or closed (real time is allowed for transfers).
    bool WaitOutcome(double wallSeconds = 20) {
        return testsupport::PumpUntil(*eng, [] {
            auto s = KovNS::KovApi::GetKovStatus();
            return s == KovNS::KovStatus::KOV_OPEN || s == KovNS::KovStatus::KOV_CLOSE;
        }, wallSeconds);
    }
    void SaveConfig(const std::string& text) { eng->dir().Write("kov_config.dat", text); }
    // Opens the SDK from a saved configuration while the server is unreachable.
    void OpenWith(const std::string& configText) {
        SaveConfig(configText);
        ASSERT_TRUE(Create());
        Init();
        ASSERT_TRUE(WaitOutcome());
        ASSERT_EQ(KovNS::KovApi::GetKovStatus(), KovNS::KovStatus::KOV_OPEN) << eng->log().dump();
    }
    KovNS::KovAchievementManager& Achievements() { return *KovNS::KovSdk::GetInstance()->achievementManager; }
    const KovNS::AnalyticsParams* Event(const std::string& name) const {
        for (auto& [e, p] : events)
            if (e == name) return &p;
        return nullptr;
    }
};

// The counts the shipped economy's first "coin" item asks for (3 active days, level 20): a cash-out
// of the whole balance is bought as that item.
inline void ReachFirstItem() {
    KovNS::KovStore::SetInt("active_day", 3);
    KovNS::KovApi::SetLevel(20);
}

}  // namespace sdktest
