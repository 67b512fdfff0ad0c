// The configuration document and the cash and coin rules built from it.
#include "redeem_sdk/SdkTestUtil.h"

#include "redeem_sdk/CashRuleManager.h"
#include "redeem_sdk/CoinRule.h"
#include "redeem_sdk/ConfigParser.h"
#include "redeem_sdk/KovConfig.h"

using namespace KovNS;
using sdktest::OJson;

namespace {

// The baseline document of these tests: one currency with one item, one item condition and one pop
// rule, so index 0 is the only valid index in the paths given to Mutated(). The rule's fields run
// name, pick condition, param, event, coin rule, amount. No bands are set here, so the cash rule
// gets the builder's own "0,1,2".
std::string Good() {
    sdktest::CurrencySpec c;
    c.items.push_back(sdktest::Item("P100", "100", OJson::array({OJson{{"name", "cp_level"}, {"param", "40"}, {"op", ">="}}})));
    c.rules = {{"event_with_rate", "direct", "100", "FreePP", "fixed_coin", "10"}};
    return sdktest::ConfigText({c});
}

// Good() with one member of the first currency changed (or removed when `value` is null).
std::string Mutated(const std::vector<std::string>& path, const OJson& value) {
    // Each call starts again from Good(), so one result carries exactly one change and a rejection
    // can be pinned on it.
    OJson doc;
    engine::JsonText::Read(Good(), doc);
    OJson* at = &doc;
    // The walk stops one step before the end, because the last step needs its parent to assign or
    // erase. A step starting with a digit is an array index, anything else a key. Indexing a
    // missing key creates it, so a misspelt path adds a member instead of failing.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const std::string& p = path[i];
        at = (!p.empty() && std::isdigit(static_cast<unsigned char>(p[0]))) ? &(*at)[std::stoul(p)] : &(*at)[p];
    }
    const std::string& last = path.back();
    // Arrays are handled first, so kRemove takes out object members only. The removal test is for
    // the discarded kind; a plain JSON null would be stored as a null value.
    if (at->is_array()) (*at)[std::stoul(last)] = value;
    else if (value.is_discarded()) at->erase(last);
    else (*at)[last] = value;
    return engine::JsonText::Write(doc);
}

// Discarded is a kind no parsed document holds, which leaves every real JSON value, null included,
// free to be used as a replacement.
const OJson kRemove = OJson::value_t::discarded;

}  // namespace

// Shows which texts are converted and which are kept: the price "100" becomes 10000 cents and the
// condition's "40" the number 40, while the pop rule's amount and the bands stay text until a rule
// is built from them.
TEST(KovConfigParse, ReadsTheDocumentIntoTheModel) {
    testsupport::TestEngine eng;
    auto c = KovConfig::Parse(Good());
    ASSERT_TRUE(c) << eng.log().dump();
    EXPECT_TRUE(c->isSuccess);
    ASSERT_EQ(c->GetAllCurrency(), std::vector<std::string>{"coin"});
    const CurrencyConfig& cc = *c->Find("coin");
    EXPECT_TRUE(cc.isFloat);
    ASSERT_EQ(cc.items.size(), 1u);
    EXPECT_EQ(cc.items[0].currency, "coin");
    EXPECT_EQ(cc.items[0].price, engine::Cents(10000));
    EXPECT_EQ(cc.items[0].conditions[0].value, 40);
    EXPECT_EQ(cc.items[0].conditions[0].op, ">=");
    EXPECT_EQ(cc.popRules[0].eventName, "FreePP");
    EXPECT_EQ(cc.popRules[0].coinNum, "10");
    EXPECT_EQ(cc.cashRule.rules, std::vector<std::string>{"0,1,2"});
    // An unknown currency gives a null pointer, not an empty list, so callers must check before
    // reading.
    EXPECT_EQ(c->GetAllItems("Amazon"), nullptr);
}

TEST(KovConfigParse, RejectsTheWholeDocumentForAMissingOrMistypedRequiredMember) {
    testsupport::TestEngine eng;
    struct Case {
        std::vector<std::string> path;
        OJson value;
    };
    // Types are strict: the text "true" is no bool, 1 is no bool, and a price must be text, so the
    // number 100 fails as "a lot" does. A condition's param must be a whole number, which rules
    // out "4.0".
    const Case cases[] = {
        {{"isSuccess"}, kRemove},
        {{"isSuccess"}, "true"},
        {{"data"}, kRemove},
        {{"data"}, OJson::array()},
        {{"data", "mulit_currency"}, OJson::object()},
        {{"data", "mulit_currency", "0", "currency"}, kRemove},
        {{"data", "mulit_currency", "0", "is_float"}, 1},
        {{"data", "mulit_currency", "0", "item_configs"}, kRemove},
        {{"data", "mulit_currency", "0", "item_configs", "0", "value"}, 100},
        {{"data", "mulit_currency", "0", "item_configs", "0", "value"}, "a lot"},
        {{"data", "mulit_currency", "0", "item_configs", "0", "item_name"}, kRemove},
        {{"data", "mulit_currency", "0", "item_configs", "0", "item_conditions"}, kRemove},
        {{"data", "mulit_currency", "0", "item_configs", "0", "item_conditions", "0", "param"}, "4.0"},
        {{"data", "mulit_currency", "0", "item_configs", "0", "item_conditions", "0", "op"}, kRemove},
        {{"data", "mulit_currency", "0", "pop_rules", "0", "param"}, "often"},
        {{"data", "mulit_currency", "0", "pop_rules", "0", "pick_condition"}, kRemove},
        {{"data", "mulit_currency", "0", "pop_rules", "0", "name"}, 3},
        {{"data", "mulit_currency", "0", "cash_rule"}, "cost_total"},
        {{"data", "mulit_currency", "0", "cash_rule", "name"}, kRemove},
        {{"data", "mulit_currency", "0", "cash_rule", "params"}, kRemove},
        {{"data", "mulit_currency", "0", "cash_rule", "params", "0", "param"}, 5},
        {{"data", "mulit_currency", "0", "cash_rule", "params", "0"}, "0,1,2"},
    };
    for (const auto& c : cases) {
        std::string text = Mutated(c.path, c.value);
        EXPECT_FALSE(KovConfig::Parse(text)) << text;
    }
    // Input that is empty, cut short or has a root other than an object must come back as a null
    // result too.
    for (const char* text : {"", "null", "[]", "\"text\"", "{\"isSuccess\":true", "not json at all"})
        EXPECT_FALSE(KovConfig::Parse(text)) << text;
    // The log covers every case above, so this holds as soon as one of them wrote the line.
    EXPECT_TRUE(eng.log().contains("configuration rejected")) << "a clear line says why";
}

TEST(KovConfigParse, OptionalMembersReadAsEmptyTextAndExtraBandPartsAreIgnored) {
    testsupport::TestEngine eng;
    std::string text = Mutated({"data", "mulit_currency", "0", "pop_rules", "0", "coin_num"}, 10);
    // The second change is made in the text because Mutated() makes only one. 16 is the length of
    // the searched text including its quotes, and the search relies on the writer putting no space
    // after the colon; if nothing were found, replace would throw.
    text = text.replace(text.find("\"event\":\"FreePP\""), 16, "\"event\":7");
    auto c = KovConfig::Parse(text);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Find("coin")->popRules[0].eventName, "");
    EXPECT_EQ(c->Find("coin")->popRules[0].coinNum, "");
    auto extra = KovConfig::Parse(Mutated({"data", "mulit_currency", "0", "cash_rule", "params", "0", "param"}, "0,1,2,9"));
    ASSERT_TRUE(extra);
    CostTotalCashRule rule("coin", extra->Find("coin")->cashRule);
    ASSERT_EQ(rule.param.size(), 1u);
    EXPECT_EQ(rule.param[0].randMax, 2.0f);
}

// A band whose numbers do not read costs only that band: the document, its currency and the
// other bands stay, and one line says which band went.
TEST(KovConfigParse, ABandThatDoesNotReadIsSkippedAndTheOtherBandsAreKept) {
    // In order: too few parts, a part that is no number, a number that is not finite, no text, and
    // a bad minimum.
    const char* bad[] = {"0,1", "0,x,2", "0,1,inf", "", "five,1,2"};
    for (const char* band : bad) {
        SCOPED_TRACE(band);
        // A new engine for each band starts with an empty log, so the count of 1 below belongs to
        // this band alone. It spans both the parse and the building of the rule, so the two
        // together may warn only once.
        testsupport::TestEngine eng;
        sdktest::CurrencySpec c;
        c.bands = {"0,1,2", band, "10,0.5,0.75"};
        auto config = KovConfig::Parse(sdktest::ConfigText({c}));
        ASSERT_TRUE(config) << eng.log().dump();
        ASSERT_NE(config->Find("coin"), nullptr);
        CostTotalCashRule rule("coin", config->Find("coin")->cashRule);
        // The kept bands close up: "10,0.5,0.75" was third in the text and is now at index 1.
        ASSERT_EQ(rule.param.size(), 2u);
        EXPECT_EQ(rule.param[0].randMax, 2.0f);
        EXPECT_EQ(rule.param[1].minAmount, 10.0f);
        EXPECT_EQ(rule.param[1].randMax, 0.75f);
        EXPECT_EQ(eng.log().count("parse the cash rule with exception:", engine::LogLevel::Warning), 1)
            << eng.log().dump();
    }
}

// Without success the data member may be absent, though the same absence is rejected when
// isSuccess is true. The result is not null, so a caller has to look at isSuccess as well.
TEST(KovConfigParse, IsSuccessFalseGivesAConfigurationWithoutCurrencies) {
    testsupport::TestEngine eng;
    auto c = KovConfig::Parse(R"({"isSuccess":false})");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->isSuccess);
    EXPECT_TRUE(c->currencyMap.empty());
}

// The third entry is "coin" again: its band "0,5,6" wins, but it keeps the first entry's place, so
// the order stays coin, Amazon.
TEST(KovConfigParse, ARepeatedCurrencyReplacesTheEarlierInPlace) {
    testsupport::TestEngine eng;
    sdktest::CurrencySpec a, b, a2;
    b.currency = "Amazon";
    a2.bands = {"0,5,6"};
    auto c = KovConfig::Parse(sdktest::ConfigText({a, b, a2}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetAllCurrency(), (std::vector<std::string>{"coin", "Amazon"}));
    EXPECT_EQ(c->Find("coin")->cashRule.rules[0], "0,5,6");
}

// The match is exact and case-sensitive. The configuration's word is "double"; the enumerator's
// own name "doubleRule" is unknown text and falls to ad.
TEST(PickConditionText, MapsTheFourNamesAndEverythingElseToAd) {
    const std::pair<const char*, PickCondition> cases[] = {
        {"ad", PickCondition::ad}, {"direct", PickCondition::direct}, {"double", PickCondition::doubleRule},
        {"nopop", PickCondition::nopop}, {"doubleRule", PickCondition::ad}, {"", PickCondition::ad},
        {"DIRECT", PickCondition::ad}};
    for (auto& [text, p] : cases) EXPECT_EQ(ParsePickCondition(text), p) << text;
}

TEST(CashRuleBands, TheBandStartsAtItsMinimumAndTheFirstCoversEverythingBelowTheSecond) {
    CashRule rule{"cost_total", {"0,0.1,0.5", "5,0.05,0.2", "10,0.01,0.05"}};
    CostTotalCashRule r("coin", rule);
    // The last band whose minimum is not above the total applies: 4.99 is still in the first, 5 is
    // already in the second, and from 10 on the last has no upper end. A negative total lands in
    // the first.
    const std::pair<float, float> cases[] = {  // total -> band's randMax
        {0, 0.5f}, {-3, 0.5f}, {4.99f, 0.5f}, {5, 0.2f}, {7.3f, 0.2f}, {9.999f, 0.2f}, {10, 0.05f}, {250, 0.05f}, {1e30f, 0.05f}};
    for (auto& [total, max] : cases) EXPECT_EQ(r.PickParam(total).randMax, max) << total;

    CostTotalCashRule late("coin", CashRule{"cost_total", {"3,1,2", "8,0.5,1"}});
    EXPECT_EQ(late.PickParam(0).randMax, 2.0f) << "below its own minimum the first band still applies";
    CostTotalCashRule one("coin", CashRule{"cost_total", {"50,1,2"}});
    EXPECT_EQ(one.PickParam(1000).randMax, 2.0f);
}

// An unusable rule comes back as null, whether its name is unknown or it has no bands.
TEST(CashRuleBands, OnlyTheTwoKnownRulesWithBandsAreUsable) {
    testsupport::TestEngine eng;
    EXPECT_TRUE(ConfigParser::ParseCashRule("coin", {"cost_total", {"0,1,2"}}));
    auto rand = ConfigParser::ParseCashRule("coin", {"rand_cost_total", {"0,1,2"}});
    ASSERT_TRUE(rand);
    EXPECT_EQ(rand->GetCashRuleManagerType(), CashRuleManagerType::RandCostTotalCashRule);
    EXPECT_FALSE(ConfigParser::ParseCashRule("coin", {"cost_everything", {"0,1,2"}}));
    EXPECT_FALSE(ConfigParser::ParseCashRule("coin", {"cost_total", {}}));
    EXPECT_TRUE(eng.log().contains("has no usable cash rule"));
}

TEST(CoinRules, FixedAmountsUnderEachCashRule) {
    struct Case {
        float fixed;
        CashRuleManagerType type;
        float max;
        float expected;
    };
    // The limits are type, minimum, maximum, and -1 means no amount is given. In the last case 2
    // is below the maximum of 5, so the refusal comes from the type alone.
    const Case cases[] = {
        {2, CashRuleManagerType::CostTotalCashRule, 1.5f, -1},     // not below randMax
        {1.5f, CashRuleManagerType::CostTotalCashRule, 1.5f, -1},  // equal is not below
        {1, CashRuleManagerType::CostTotalCashRule, 1.5f, 1},
        {2, CashRuleManagerType::RandCostTotalCashRule, 1.5f, 2},  // whatever the band
        {2, CashRuleManagerType::Unknow, 5, -1},
    };
    for (const auto& c : cases) {
        FixedCoinRule f(c.fixed);
        EXPECT_EQ(f.GetValue(ValueLimit{c.type, 0.1f, c.max}), c.expected) << c.fixed << " " << int(c.type);
        EXPECT_EQ(f.GetCoinRuleType(), CoinRuleType::Fixed);
    }
}

TEST(CoinRules, RandomAmountsStayInTheBandAndReachBothEnds) {
    RandCoinRule r;
    // A fixed seed set before the first draw makes the run repeatable.
    KovRandom::Seed(5);
    ValueLimit vl{CashRuleManagerType::CostTotalCashRule, 0.05f, 0.2f};
    // The starting values lie outside the band on the opposite sides, so the first draw replaces
    // both.
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = r.GetValue(vl);
        ASSERT_GE(v, 0.05f);
        ASSERT_LE(v, 0.2f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // If draws are spread evenly, 0.001 of a band 0.15 wide catches about 133 of 20000, so a miss
    // at either end points to a wrong range rather than bad luck.
    EXPECT_LT(lo, 0.051f);
    EXPECT_GT(hi, 0.199f);
    EXPECT_EQ(r.GetValue({CashRuleManagerType::CostTotalCashRule, 0.7f, 0.7f}), 0.7f) << "a point band gives its point";
}

TEST(CoinRules, ParserPicksFixedOnlyForFixedCoinAndReadsABadAmountAsZero) {
    testsupport::TestEngine eng;
    PopRule p;
    p.coinRuleName = "fixed_coin";
    p.coinNum = "2.5";
    auto f = ConfigParser::ParseCoinRule(p);
    EXPECT_EQ(f->GetCoinRuleType(), CoinRuleType::Fixed);
    // The rand type returns a fixed amount whatever the band, which lets the parsed number be read
    // through a 0 to 0 limit; under the cost_total type 2.5 would give -1.
    EXPECT_EQ(f->GetValue({CashRuleManagerType::RandCostTotalCashRule, 0, 0}), 2.5f);
    p.coinNum = "lots";
    // An unreadable amount keeps the rule fixed, paying 0 with a log line, and does not turn it
    // into a random one.
    EXPECT_EQ(ConfigParser::ParseCoinRule(p)->GetValue({CashRuleManagerType::RandCostTotalCashRule, 0, 0}), 0.0f);
    EXPECT_TRUE(eng.log().contains("read as 0"));
    // The name must match exactly; an empty, shortened or upper-case name gives the random rule,
    // and the "lots" still held in coinNum does not matter there.
    for (const char* name : {"rand_coin", "", "fixed", "FIXED_COIN"}) {
        p.coinRuleName = name;
        EXPECT_EQ(ConfigParser::ParseCoinRule(p)->GetCoinRuleType(), CoinRuleType::Rand) << name;
    }
}
