// The reward decision through KovApi.ShowCollectWithEvent: gates, amounts and refusals.
#include "redeem_sdk/SdkTestUtil.h"

using namespace KovNS;
using sdktest::CurrencySpec;

namespace {

class PopRules : public sdktest::SdkFixture {
protected:
    // Takes the event first, the reverse of the API's order, so that the currency can default to
    // coin. Each call is a real request that can move interval counters, start a cool-down or use
    // up a random draw, so asking twice is not the same as asking once.
    CanShowResult Ask(const std::string& event, const std::string& currency = "coin") {
        return KovApi::ShowCollectWithEvent(currency, event);
    }
};

// Each rule row is name, pick condition, parameter and event, with an optional coin rule and
// amount. Each band is a text of total, minimum and maximum: "0,1,2" pays 1 to 2 from a total of 0
// on. The currency stays coin unless the caller changes it.
CurrencySpec Coin(std::vector<std::vector<std::string>> rules, std::vector<std::string> bands = {"0,1,2"},
                  const std::string& isFloat = "1") {
    CurrencySpec c;
    c.rules = std::move(rules);
    c.bands = std::move(bands);
    c.isFloat = isFloat;
    return c;
}

}  // namespace

TEST_F(PopRules, EveryRefusalCarriesItsReason) {
    // Asked before an SDK object exists: the answer is still a complete result with default
    // fields, not an error.
    auto before = Ask("FreePP");
    EXPECT_FALSE(before.canShow);
    EXPECT_EQ(before.reason, "kovsdk is not init");
    EXPECT_EQ(before.value, 0.0f);
    EXPECT_EQ(before.pickCondition, PickCondition::direct);
    EXPECT_EQ(before.coinRuleType, CoinRuleType::Unknow);
    EXPECT_EQ(before.currency, "");

    CurrencySpec odd = Coin({{"event_with_rate", "direct", "100", "E"}});
    odd.currency = "Amazon";
    // An unknown cash rule name does not stop the SDK from opening; it just leaves this currency
    // without amounts.
    odd.cashRule = "cost_everything";
    odd.items.push_back(sdktest::Item("A5", "5"));
    // The fixed amount 2 is not below the band's maximum of 1.5, so the value check refuses it.
    CurrencySpec fixed = Coin({{"event_with_rate", "direct", "100", "F", "fixed_coin", "2"}}, {"0,0.5,1.5"});
    fixed.currency = "gold";
    OpenWith(sdktest::ConfigText({Coin({{"event_with_rate", "direct", "0", "Never"},
                                        {"event_with_interval", "direct", "5", "Once"},
                                        {"event_with_luck", "direct", "100", "Unknown"}}),
                                  odd, fixed}));
    struct Case {
        const char* currency;
        const char* event;
        std::string reason;
    };
    const Case cases[] = {
        {"diamond", "Never", "not find this currency diamond"},
        {"coin", "NoSuchEvent", "not found this event pop manager"},
        {"coin", "Unknown", "not found this event pop manager"},  // an unknown rule name builds no gate
        {"coin", "Never", "block by rate "},
        {"Amazon", "E", "no usable cash rule"},
        {"gold", "F", "block by value -1"},
    };
    for (const auto& c : cases) {
        auto r = Ask(c.event, c.currency);
        EXPECT_FALSE(r.canShow) << c.event;
        // Compares just the beginning, because the rate refusal goes on with the number drawn,
        // which the table cannot know.
        EXPECT_EQ(r.reason.substr(0, c.reason.size()), c.reason) << r.reason;
        EXPECT_EQ(r.value, 0.0f);
    }
    // The order matters: this first request is shown and starts the interval that refuses the next
    // one.
    EXPECT_TRUE(Ask("Once").canShow);
    EXPECT_EQ(Ask("Once").reason, "block by interval 5");
    // The store items of a currency without usable cash rule still work.
    auto items = KovApi::GetAllItems("Amazon");
    ASSERT_TRUE(items);
    EXPECT_EQ((*items)[0].name, "A5");
}

// An interval of n shows one reward and then refuses the next n requests, so 1 gives every second
// request and 2 every third. Each rule counts for itself, so the requests for I1 do not use up
// those of I2.
TEST_F(PopRules, IntervalGateShowsOnceThenSkipsItsCount) {
    OpenWith(sdktest::ConfigText({Coin({{"event_with_interval", "direct", "1", "I1"},
                                        {"event_with_interval", "ad", "2", "I2"},
                                        {"event_with_interval", "direct", "0", "I0"}})}));
    // Writes S for a shown and b for a blocked request, so a whole run can be compared as one
    // text.
    auto pattern = [&](const char* ev, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += Ask(ev).canShow ? 'S' : 'b';
        return s;
    };
    EXPECT_EQ(pattern("I1", 6), "SbSbSb");
    EXPECT_EQ(pattern("I2", 7), "SbbSbbS");
    // An interval of 0 refuses nothing.
    EXPECT_EQ(pattern("I0", 3), "SSS");
    // The six requests above ended on a blocked one, so this seventh is shown and the eighth below
    // is blocked again.
    auto shown = Ask("I1");
    EXPECT_EQ(shown.pickCondition, PickCondition::direct);
    EXPECT_EQ(Ask("I1").reason, "block by interval 1");
}

TEST_F(PopRules, AFailureForAnotherReasonLeavesTheIntervalCounterAtZero) {
    // A fixed amount not below randMax under cost_total is blocked by value, never shown.
    OpenWith(sdktest::ConfigText({Coin({{"event_with_interval", "direct", "3", "V", "fixed_coin", "5"}}, {"0,1,2", "10,1,9"})}));
    // At a total of 0 the first band applies, and 5 is not below its maximum of 2. Had the first
    // refusal started the interval, the second request would already name the interval as its
    // reason.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Ask("V").reason, "block by value -1");
    // Raises the total to exactly 10, which is enough for the second band. Its maximum is 9, so
    // the fixed 5 now passes.
    Achievements().AddCash(CanShowResult::Success("coin", true, PickCondition::direct, CoinRuleType::Fixed, 10));
    auto r = Ask("V");
    EXPECT_TRUE(r.canShow) << "the counter stayed at 0: " << r.reason;
    EXPECT_EQ(r.value, 5.0f);
    // Just the shown reward started the interval.
    EXPECT_EQ(Ask("V").reason, "block by interval 3");
}

TEST_F(PopRules, CoolDownNeedsStrictlyMoreThanItsSecondsAfterAShownReward) {
    OpenWith(sdktest::ConfigText({Coin({{"event_with_cooldown", "direct", "60", "C"}})}));
    // Read right before the first request, because the refusal text has to name this very second
    // as the time of the last shown reward.
    const int64_t t0 = engine::Clock::UnixSeconds();
    EXPECT_TRUE(Ask("C").canShow) << "the first request after start passes";
    struct Step {
        int secondsAfterShown;
        bool passes;
    };
    for (const Step& s : {Step{30, false}, Step{60, false}, Step{61, true}}) {
        // The times count from the first shown reward, not from the step before. The request at 61
        // s passes although one was refused at 60 s, so a refusal does not restart the cool-down.
        eng->clock().Set(engine::Clock::TimePoint(std::chrono::seconds(t0 + s.secondsAfterShown)));
        auto r = Ask("C");
        EXPECT_EQ(r.canShow, s.passes) << s.secondsAfterShown;
        if (!s.passes) {
            EXPECT_EQ(r.reason, "block by time " + std::to_string(t0) + " 60 " + std::to_string(t0 + s.secondsAfterShown));
        }
    }
    // The clock still stands at 61 s, so no time has passed since that reward.
    EXPECT_FALSE(Ask("C").canShow) << "the pass at 61 s started a new cool-down";
}

TEST_F(PopRules, RateGatePassesAboutItsPercentAndBlockedRequestsChangeNothing) {
    OpenWith(sdktest::ConfigText({Coin({{"event_with_rate", "direct", "50", "R50"},
                                        {"event_with_rate", "direct", "100", "R100"},
                                        {"event_with_rate", "direct", "0", "R0"}})}));
    int passed = 0;
    for (int i = 0; i < 2000; ++i) {
        auto r = Ask("R50");
        if (r.canShow) {
            ++passed;
            continue;
        }
        // stoi stops at the blank behind the draw, so the configured percentage that follows is
        // not read.
        int draw = std::stoi(r.reason.substr(std::string("block by rate ").size()));
        // Blocked draws lie from 50 to 99, so a request passes when its draw is below the
        // percentage.
        EXPECT_GE(draw, 50);
        EXPECT_LT(draw, 100);
        EXPECT_EQ(r.reason, "block by rate " + std::to_string(draw) + " 50");
    }
    // About 1000 of 2000 are expected with a standard deviation near 22, so a margin of 100 is
    // more than four deviations wide. SetUp also seeds the generator with a fixed number.
    EXPECT_GT(passed, 900);
    EXPECT_LT(passed, 1100);
    for (int i = 0; i < 200; ++i) {
        // The two ends are exact: 100 passes on every draw and 0 on none.
        EXPECT_TRUE(Ask("R100").canShow);
        EXPECT_FALSE(Ask("R0").canShow);
    }
}

TEST_F(PopRules, AmountsHalveForDoubleAndRoundDownForWholeNumberCurrencies) {
    // Equal minimum and maximum leave the draw no room, so the amounts can be compared exactly.
    // The same "double" rule gives 1 here and 1.5 in the currency that allows fractions.
    CurrencySpec whole = Coin({{"event_with_rate", "double", "100", "D"}, {"event_with_rate", "direct", "100", "P"}},
                              {"0,3,3"}, "0");
    whole.currency = "diamond";
    CurrencySpec frac = Coin({{"event_with_rate", "double", "100", "D"}, {"event_with_rate", "nopop", "100", "P"}},
                             {"0,3,3"}, "1");
    CurrencySpec small = Coin({{"event_with_rate", "direct", "100", "S"}}, {"0,0.7,0.7"}, "0");
    small.currency = "iPhone12Pro";
    OpenWith(sdktest::ConfigText({frac, whole, small}));
    struct Case {
        const char* currency;
        const char* event;
        PickCondition pick;
        float value;
        bool isFloat;
    };
    const Case cases[] = {
        {"diamond", "D", PickCondition::doubleRule, 1.0f, false},  // 3 x 0.5 = 1.5, then floor
        {"diamond", "P", PickCondition::direct, 3.0f, false},
        {"coin", "D", PickCondition::doubleRule, 1.5f, true},
        {"coin", "P", PickCondition::nopop, 3.0f, true},
        {"iPhone12Pro", "S", PickCondition::direct, 0.0f, false},  // 0.7 passes the value check, then floors to 0
    };
    for (const auto& c : cases) {
        auto r = Ask(c.event, c.currency);
        ASSERT_TRUE(r.canShow) << c.currency << c.event << " " << r.reason;
        EXPECT_EQ(r.pickCondition, c.pick) << c.currency << c.event;
        EXPECT_EQ(r.value, c.value) << c.currency << c.event;
        EXPECT_EQ(r.isFloat, c.isFloat);
        EXPECT_EQ(r.currency, c.currency);
        // A rule without a coin rule name pays a random amount and is reported as Rand.
        EXPECT_EQ(r.coinRuleType, CoinRuleType::Rand);
        EXPECT_EQ(r.reason, "");
    }
}

TEST_F(PopRules, TheBandFollowsTheTotalItsRuleJudges) {
    CurrencySpec cost = Coin({{"event_with_rate", "direct", "100", "E"}}, {"0,0.1,0.5", "5,0.05,0.2", "10,0.01,0.05"});
    // Both currencies share the same bands, so different results can come just from the total each
    // cash rule looks at.
    CurrencySpec rnd = cost;
    rnd.currency = "Amazon";
    rnd.cashRule = "rand_cost_total";
    OpenWith(sdktest::ConfigText({cost, rnd}));
    auto book = [&](const char* cur, float v, CoinRuleType t) {
        KovApi::CollectCash(CanShowResult::Success(cur, true, PickCondition::direct, t, v));
    };
    // 7.3 lies between the thresholds 5 and 10, so the second band with 0.05 to 0.2 applies.
    book("coin", 7.3f, CoinRuleType::Fixed);
    // The second band overlaps the first: a single draw of 0.15 would fit both. Fifty draws make a
    // wrong band very likely to show.
    for (int i = 0; i < 50; ++i) {
        float v = Ask("E").value;
        EXPECT_GE(v, 0.05f);
        EXPECT_LE(v, 0.2f);
    }
    // Fixed rewards do not move the random-cash total: "rand_cost_total" stays in its first band.
    book("Amazon", 250, CoinRuleType::Fixed);
    // One draw is enough here, because the first band starts at 0.1 and the last one ends at 0.05.
    EXPECT_GE(Ask("E", "Amazon").value, 0.1f);
    // The same amount booked as random cash does move the total this rule judges, past 10 and into
    // the last band.
    book("Amazon", 250, CoinRuleType::Rand);
    EXPECT_LE(Ask("E", "Amazon").value, 0.05f);
    EXPECT_TRUE(eng->log().contains("kov:pick RandCostTotalCashRule params amount:10[0.01,0.05]")) << eng->log().dump();
}

TEST_F(PopRules, GateCountersStartAgainWithEveryRun) {
    std::string config = sdktest::ConfigText({Coin({{"event_with_interval", "direct", "5", "I"}})});
    OpenWith(config);
    EXPECT_TRUE(Ask("I").canShow);
    EXPECT_FALSE(Ask("I").canShow);
    // Without the new engine the interval of 5 would still refuse the next four requests. That the
    // first one passes again shows that the counter is not kept between runs.
    eng.reset();
    eng = std::make_unique<testsupport::TestEngine>();
    OpenWith(config);
    EXPECT_TRUE(Ask("I").canShow);
}

// One band that does not read no longer keeps the SDK closed: the rewards come from the others.
TEST_F(PopRules, ABrokenBandLeavesTheSdkOpenAndTheOtherBandsDecide) {
    // The second band has a letter where its minimum belongs. The total is 0, so the first band
    // applies and pays 1 to 2.
    OpenWith(sdktest::ConfigText({Coin({{"event_with_rate", "direct", "100", "FreePP"}}, {"0,1,2", "5,x,9"})}));
    auto r = Ask("FreePP");
    ASSERT_TRUE(r.canShow) << r.reason;
    EXPECT_GE(r.value, 1.0f);
    EXPECT_LE(r.value, 2.0f);
    EXPECT_TRUE(eng->log().contains("parse the cash rule with exception: not a number: 5,x,9"));
}
