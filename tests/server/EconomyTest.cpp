/*
 * Checks how an economy, a JSON file of currencies, items, reward rules and cash bands, is loaded,
 * refused or served to devices. One test loads the shipped file; the others parse `kMinimal` or a
 * variant with one fragment swapped, so an outcome can be traced to that fragment. Parsing yields
 * either an economy or an error text naming the cause, with warnings kept apart. Accepted
 * economies are then examined through the document a device would receive, or directly through
 * lookups by currency name.
 */
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "platform/net/Cents.h"
#include "Economy.h"
#include "RedeemServer.h"
#include "platform/net/JsonText.h"

using server::Economy;
using OJson = nlohmann::ordered_json;

namespace {

// Reads the served text back as JSON, so the tests see what a device sees. With no request given,
// a default one is used. Text that does not parse is recorded as a failure and the test goes on.
OJson DocOf(const Economy& e, server::DeviceRequest r = {}) {
    OJson j;
    EXPECT_TRUE(engine::JsonText::Read(e.DocumentFor(r), j));
    return j;
}

// Accepted as it stands, which makes it the baseline for the refusals. Its spacing matters,
// because `Variant` finds fragments by exact text: adding a blank after a colon would break the
// tests that replace that part.
const char* kMinimal = R"({"mulit_currency":[{"currency":"coin","is_float":true,
  "item_configs":[{"item_name":"P1","value":10,"item_conditions":[{"name":"cp_level","param":3,"op":">="}]}],
  "pop_rules":[{"name":"event_with_rate","pick_condition":"direct","param":100,"event":"E"}],
  "cash_rule":{"name":"cost_total","params":[[0,1,2]]}}]})";

// `kMinimal` with one JSON fragment replaced.
std::string Variant(const std::string& from, const std::string& to) {
    // Only the first match is replaced, so a fragment has to be long enough to hit the intended
    // place. One that is missing records a failure, and then `replace` throws std::out_of_range,
    // which ends the test.
    std::string s = kMinimal;
    auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
}

}  // namespace

TEST(Economy, TheShippedEconomyCoversEveryRewardEventOfTheGame) {
    std::string error;
    std::vector<std::string> warnings;
    auto e = Economy::Load(server::ServerOptions::DefaultEconomyPath(), error, &warnings);
    ASSERT_TRUE(e) << error;
    // The message is evaluated only when the expectation fails, so `front()` is not called on an
    // empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    OJson doc = DocOf(*e);
    ASSERT_TRUE(doc["isSuccess"].get<bool>());
    std::map<std::string, std::set<std::string>> events;
    for (auto& c : doc["data"]["mulit_currency"]) {
        EXPECT_TRUE(c["is_float"] == "1" || c["is_float"] == "0");
        EXPECT_FALSE(c["item_configs"].empty()) << c["currency"];
        for (auto& r : c["pop_rules"]) {
            events[c["currency"].get<std::string>()].insert(r["event"].get<std::string>());
            for (auto& [k, v] : r.items()) EXPECT_TRUE(v.is_string()) << "every leaf is text: " << k;
        }
        // A served band is a single string such as "0,1,2", so two commas mean its three numbers
        // are all there.
        for (auto& b : c["cash_rule"]["params"]) {
            std::string band = b["param"].get<std::string>();
            EXPECT_EQ(std::count(band.begin(), band.end(), ','), 2) << band;
        }
    }
    // These lists are a minimum: an event missing from the shipped file fails, while an additional
    // one passes. They are checked per currency, so an event listed under the wrong currency fails
    // too.
    std::set<std::string> coin = {"FreePP", "PPPuzzle", "ChestPP", "OpenPP1", "OpenPP2", "OpenPP3",
                                  "OpenPP4", "OpenPP5", "OpenPP6", "Task", "WoodPP", "LevelPP1"};
    std::set<std::string> amazon = {"FreeAm", "AmPuzzle", "ChestAm", "ComboAm", "FlyAm"};
    for (auto& ev : coin) EXPECT_TRUE(events["coin"].count(ev)) << ev;
    for (auto& ev : amazon) EXPECT_TRUE(events["Amazon"].count(ev)) << ev;
    EXPECT_TRUE(e->Find("iPhone12Pro"));
    EXPECT_EQ(e->Find("coin")->items.front().value, 100);
}

TEST(Economy, AccessRulesPickDeviceThenChannelThenDefault) {
    std::string error;
    // The access block is placed ahead of the currencies, and the replacement repeats the matched
    // key to keep the rest of the document intact.
    std::string text = Variant(R"({"mulit_currency")",
                               R"({"access":{"default":true,"channels":{"Blocked":false},"devices":{"vip":true,"bad":false}},"mulit_currency")");
    auto e = Economy::Parse(text, error);
    ASSERT_TRUE(e) << error;
    struct Case {
        const char* device;
        const char* channel;
        bool open;
    };
    // In order: d1 on Organic matches no entry and gets the default, true; Blocked closes the
    // channel for d1; vip is open although its channel is closed; bad is closed although the
    // default is open. The last two show that a device entry outranks the others.
    for (const Case& c : {Case{"d1", "Organic", true}, Case{"d1", "Blocked", false}, Case{"vip", "Blocked", true},
                          Case{"bad", "Organic", false}}) {
        server::DeviceRequest r;
        r.deviceId = c.device;
        r.channel = c.channel;
        EXPECT_EQ(e->Allows(r), c.open) << c.device << " " << c.channel;
        OJson doc = DocOf(*e, r);
        EXPECT_EQ(doc["isSuccess"].get<bool>(), c.open);
        // A refused device still gets a well-formed document, with isSuccess false and no data at
        // all.
        EXPECT_EQ(doc.contains("data"), c.open);
    }
}

TEST(Economy, ConvertsNumbersToTheTextForms) {
    std::string error;
    auto e = Economy::Parse(Variant("[[0,1,2]]", "[[0,0.1,2.5],[10,0.05,0.2]]"), error);
    ASSERT_TRUE(e) << error;
    // Taken as a copy, because the document returned by `DocOf` is a temporary and a reference
    // into it would dangle after this line.
    OJson c = DocOf(*e)["data"]["mulit_currency"][0];
    EXPECT_EQ(c["is_float"], "1");
    EXPECT_EQ(c["item_configs"][0]["value"], "10");
    EXPECT_EQ(c["item_configs"][0]["item_conditions"][0]["param"], "3");
    EXPECT_EQ(c["pop_rules"][0]["param"], "100");
    EXPECT_EQ(c["cash_rule"]["params"][0]["param"], "0,0.1,2.5");
    EXPECT_EQ(c["cash_rule"]["params"][1]["param"], "10,0.05,0.2");
}

TEST(Economy, RefusesAnEconomyItCannotServe) {
    // Each entry pairs an economy text with words its error must contain. Several sit right at a
    // boundary: a rate of 101 fails where the baseline's 100 passes, and two bands that both start
    // at 5 fail, so the starts must rise strictly.
    const std::pair<std::string, std::string> cases[] = {
        {"not json", "not JSON"},
        {"{}", "mulit_currency"},
        {Variant("\"currency\":\"coin\"", "\"currency\":\"co,in\""), "currency name"},
        {Variant("\"is_float\":true", "\"is_float\":\"1\""), "is_float"},
        {Variant("\"value\":10", "\"value\":\"10\""), "value"},
        {Variant("\"value\":10", "\"value\":0"), "above 0"},
        {Variant("\"pick_condition\":\"direct\"", "\"pick_condition\":\"popup\""), "pick_condition"},
        {Variant("\"name\":\"event_with_rate\"", "\"name\":\"event_with_luck\""), "event_with_luck"},
        {Variant("\"param\":100", "\"param\":101"), "param"},
        {Variant("\"param\":100", "\"param\":1.5"), "whole number"},
        {Variant("[[0,1,2]]", "[[0,2,1]]"), "randMin <= randMax"},
        {Variant("[[0,1,2]]", "[[5,1,2],[5,1,2]]"), "ascending"},
        {Variant("[[0,1,2]]", "[[0,1]]"), "band"},
        {Variant("[[0,1,2]]", "[]"), "non-empty"},
        {Variant("\"name\":\"cost_total\"", "\"name\":\"cost_everything\""), "cost_everything"},
        {Variant("\"event\":\"E\"", "\"event\":\"E\",\"coin_rule_name\":\"fixed_coin\""), "coin_num"},
        {Variant("}}]}", "}},{\"currency\":\"coin\"}]}"), "twice"},
        // Compared in cents, which end at 1e13: a larger limit would read as no cents at all.
        {Variant("\"is_float\":true", "\"is_float\":true,\"review_limit\":1.5e13"), "\"review_limit\" must be above 0 and at most 1e13"},
        {Variant("\"is_float\":true", "\"is_float\":true,\"report_margin\":1e300"), "\"report_margin\" must not be negative and at most 1e13"},
    };
    for (auto& [text, part] : cases) {
        std::string error;
        EXPECT_FALSE(Economy::Parse(text, error)) << text;
        // Looks for a part of the message, so the wording around it may change as long as it still
        // names the cause.
        EXPECT_NE(error.find(part), std::string::npos) << "error: " << error << "\nwanted: " << part;
    }
}

// Numbers devices receive travel as floats: what a float cannot hold is refused with the path of
// the value, what it can hold (up to its largest value) is served.
TEST(Economy, RefusesNumbersADeviceCannotHoldAndNamesTheirPath) {
    // Stops at the colon so that a case can append its number.
    const std::string fixedCoin = "\"event\":\"E\",\"coin_rule_name\":\"fixed_coin\",\"coin_num\":";
    struct Case {
        std::string text;
        std::string error;  // empty: served
    } cases[] = {
        {Variant("\"value\":10", "\"value\":1e39"), "mulit_currency[0] (coin).item_configs[0].value: 1e+39 is out of range"},
        {Variant("\"value\":10", "\"value\":-1e39"), "item_configs[0].value: -1e+39 is out of range"},
        {Variant("\"value\":10", "\"value\":1e-50"), "item_configs[0].value: 1e-50 is out of range"},
        {Variant("\"value\":10", "\"value\":3.4028236e38"), "item_configs[0].value: 3.40282e+38 is out of range"},
        {Variant("\"value\":10", "\"value\":1e400"), "number overflow"},
        {Variant("\"value\":10", "\"value\":NaN"), "not JSON"},
        {Variant("[[0,1,2]]", "[[0,1,1e39]]"), "mulit_currency[0] (coin).cash_rule.params[0][2]: 1e+39 is out of range"},
        {Variant("[[0,1,2]]", "[[-1e39,1,2]]"), "cash_rule.params[0][0]: -1e+39 is out of range"},
        {Variant("\"event\":\"E\"", fixedCoin + "1e39"), "pop_rules[0].coin_num: 1e+39 is out of range"},
        {Variant("\"value\":10", "\"value\":3.4028234e38"), ""},
        {Variant("\"value\":10", "\"value\":1e-30"), ""},
        {Variant("[[0,1,2]]", "[[0,0,3.4028234e38]]"), ""},
    };
    // 3.4028236e38 lies just above the largest float and is refused, while 3.4028234e38 is served.
    // At the small end 1e-50 would become 0 as a float and is refused, while 1e-30 survives. 1e400
    // does not even fit a double, so it already fails in the JSON parser, with that parser's own
    // message.
    for (const Case& c : cases) {
        std::string error;
        auto e = Economy::Parse(c.text, error);
        if (c.error.empty()) {
            ASSERT_TRUE(e) << error << "\n" << c.text;
            const std::string doc = e->DocumentFor({});
            EXPECT_EQ(doc.find("inf"), std::string::npos) << doc;
            // Searches for a zero that is a whole string. The band starting 0,0 does not match,
            // since its three numbers share one string.
            EXPECT_EQ(doc.find("\"0\""), std::string::npos) << "a value served as 0: " << doc;
        } else {
            EXPECT_FALSE(e) << c.text;
            EXPECT_NE(error.find(c.error), std::string::npos) << "error: " << error << "\nwanted: " << c.error;
        }
    }
}

TEST(Economy, WarnsAboutRewardsThatCanNeverShow) {
    std::string error;
    std::vector<std::string> warnings;
    // A warning does not stop the load: the economy is returned and the finding goes into the
    // separate list. The size is asserted before the first entry is read.
    auto e = Economy::Parse(
        Variant("\"event\":\"E\"", "\"event\":\"E\",\"coin_rule_name\":\"fixed_coin\",\"coin_num\":2"), error, &warnings);
    ASSERT_TRUE(e) << error;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("blocked"), std::string::npos) << warnings[0];
}

// The limits the listing and the routes compare in cents are amounts they can form: up to 1e13,
// and a default limit (twice the largest item) ends there too instead of reading as no cents.
TEST(Economy, LimitsReadAsTheCentsTheyAre) {
    struct Case {
        std::string text;
        double reviewLimit, reportMargin;
    } cases[] = {
        {Variant("\"is_float\":true", "\"is_float\":true,\"review_limit\":1e13,\"report_margin\":1e13"), 1e13, 1e13},
        {Variant("\"value\":10", "\"value\":9e12"), 1e13, 1},
        {kMinimal, 20, 1},
    };
    // Without a stated limit, the largest item is doubled: 10 gives 20, while 9e12 would give
    // 1.8e13 and is held at 1e13. The margin falls back to 1 in both of those cases.
    for (const Case& c : cases) {
        std::string error;
        auto e = Economy::Parse(c.text, error);
        ASSERT_TRUE(e) << error << "\n" << c.text;
        const server::EconomyCurrency* cur = e->Find("coin");
        ASSERT_NE(cur, nullptr);
        EXPECT_EQ(cur->reviewLimit, c.reviewLimit);
        EXPECT_EQ(cur->reportMargin, c.reportMargin);
        // A limit of 20 must read as 2000 cents, and 1e13 as 1e15, which a double holds exactly
        // and which fits an int64_t, so the cast loses nothing.
        EXPECT_EQ(engine::Cents::FromAmount(cur->reviewLimit), engine::Cents(static_cast<int64_t>(c.reviewLimit * 100)));
        EXPECT_EQ(engine::Cents::FromAmount(cur->reportMargin), engine::Cents(static_cast<int64_t>(c.reportMargin * 100)));
    }
}
