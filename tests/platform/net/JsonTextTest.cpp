/*
 * Checks the strict JSON reader and writer and the number conversions beside them. Reading turns
 * text into an ordered_json value or refuses it with a reason; writing gives compact ASCII text in
 * the order of the members. Most tests compare whole output texts, so order, values and escapes
 * are checked together. The number tests cover the shortest float text that reads back to the same
 * value, and which texts count as numbers at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/JsonText.h"
#include "platform/net/NumberText.h"

using engine::JsonText;
using OJson = nlohmann::ordered_json;

TEST(JsonText, ReadsNumbersAsIntegersOrDoublesByTheirText) {
    struct Case {
        const char* text;
        bool integer;
        double value;
    };
    // The spelling decides, not the value: 2.0 and 1e3 are whole numbers but are read as doubles.
    // The two longest rows are the ends of the signed 64-bit range.
    const Case cases[] = {
        {"0", true, 0},
        {"-17", true, -17},
        {"9223372036854775807", true, 9223372036854775807.0},
        {"-9223372036854775808", true, -9223372036854775808.0},
        {"1.5", false, 1.5},
        {"2.0", false, 2.0},
        {"1e3", false, 1000},
        {"-2.5E-2", false, -0.025},
    };
    for (const auto& c : cases) {
        OJson j;
        ASSERT_TRUE(JsonText::Read(c.text, j)) << c.text;
        EXPECT_EQ(j.is_number_integer(), c.integer) << c.text;
        // In nlohmann::json, is_number_integer is true for unsigned values as well, so the signed
        // storage needs a check of its own.
        EXPECT_EQ(j.is_number_unsigned(), false) << "integers are signed 64-bit: " << c.text;
        EXPECT_DOUBLE_EQ(j.get<double>(), c.value) << c.text;
    }
}

TEST(JsonText, GivesNoneForMalformedDeepOrOversizedInput) {
    // The nested case one level too deep has all its brackets closed, so depth alone is the reason
    // to refuse it.
    const std::string cases[] = {
        "",
        "{",
        "{\"a\":1,}",
        "[1 2]",
        "{\"a\":1} trailing",
        "'single'",
        "{\"a\":\"\xff\"}",                 // not UTF-8
        "9223372036854775808",             // one above the 64-bit range
        "-9223372036854775809",            // one below
        "18446744073709551616",            // beyond unsigned too
        "123456789012345678901234567890",  // would read as a double
        "1e400",                           // not finite
        "NaN",
        std::string(JsonText::kMaxDepth + 1, '[') + std::string(JsonText::kMaxDepth + 1, ']'),
        std::string(100000, '['),          // no stack is spent on it
    };
    for (const auto& text : cases) {
        // Starting from 5 shows that a failed Read sets the value to null rather than leaving the
        // old one.
        OJson j = 5;
        std::string why;
        EXPECT_FALSE(JsonText::Read(text, j, &why)) << text.substr(0, 40);
        EXPECT_TRUE(j.is_null());
        EXPECT_FALSE(why.empty());
    }
    OJson j;
    std::string deepest = std::string(JsonText::kMaxDepth, '[') + std::string(JsonText::kMaxDepth, ']');
    EXPECT_TRUE(JsonText::Read(deepest, j)) << "exactly the bound is fine";
}

TEST(JsonText, KeepsInsertionOrderAndReplacesRepeatedKeysInPlace) {
    OJson j;
    // The key z comes twice: it keeps its first place and takes the later value 2.
    ASSERT_TRUE(JsonText::Read(R"({"z":1,"a":{"y":[1,{"q":true}],"b":null},"m":"x","z":2})", j));
    EXPECT_EQ(JsonText::Write(j), R"({"z":2,"a":{"y":[1,{"q":true}],"b":null},"m":"x"})");
}

// Objects of every size read with the same rules, whether the reader walks the members or indexes
// them: order of first appearance, the last value of a repeated key, nested objects kept apart.
TEST(JsonText, LargeObjectsKeepOrderAndRepeatedKeysLikeSmallOnes) {
    struct Case {
        int members;  // distinct keys
        int repeatEvery;  // 0: none; n: after each n-th key, an earlier key comes again
    };
    // The sizes run from one member to 50000, with 15, 16 and 17 as close neighbours. For {17, 3}
    // a repeat follows i = 0, 3, 6, 9, 12 and 15 and brings back k0, k1, k3, k4, k6 and k7.
    const Case cases[] = {{1, 0}, {15, 1}, {16, 0}, {16, 1}, {17, 3}, {40, 7}, {1000, 1}, {50000, 5}};
    for (const auto& c : cases) {
        std::string text = "{";
        std::vector<std::string> order;
        std::map<std::string, std::string> last;
        // Builds the input text and, beside it, the expected result: order takes a key on first
        // sight only, and last holds its newest value. A text longer than the opening brace
        // already has a member, so a comma is due.
        auto add = [&](const std::string& key, const std::string& value) {
            text += (text.size() > 1 ? "," : "") + ("\"" + key + "\":") + value;
            if (!last.count(key)) order.push_back(key);
            last[key] = value;
        };
        for (int i = 0; i < c.members; ++i) {
            add("k" + std::to_string(i), std::to_string(i));
            if (c.repeatEvery && i % c.repeatEvery == 0) {
                // i / 2 is never above i, so the key has already been added: after k7 comes k3
                // again, and after k0 comes k0 itself.
                const std::string again = "k" + std::to_string(i / 2);
                // Odd i repeats with a nested object that has a repeated key of its own; even i
                // repeats with a string such as "r6".
                add(again, i % 2 ? R"({"inner":)" + std::to_string(i) + R"(,"inner":"x"})" : "\"r" + std::to_string(i) + "\"");
            }
        }
        text += "}";
        OJson j;
        ASSERT_TRUE(JsonText::Read(text, j)) << c.members;
        ASSERT_EQ(j.size(), order.size()) << c.members;
        std::string expected = "{";
        for (const auto& key : order) {
            std::string v = last[key];
            // The model stores the nested object as it was written, with inner twice. A correct
            // read leaves the last one, so the expected text is put in its place.
            if (v.rfind("{", 0) == 0) v = R"({"inner":"x"})";  // the nested object's own repeat
            expected += (expected.size() > 1 ? "," : "") + ("\"" + key + "\":") + v;
        }
        expected += "}";
        EXPECT_EQ(JsonText::Write(j), expected) << c.members << " members, a repeat every " << c.repeatEvery;
    }
    // A repeat inside an indexed object nested in another indexed object.
    std::string inner = "{", outer = "{";
    // Each round may end in a comma because one more member always follows: i3 again here, o5 and
    // o0 again in the outer object. That makes 21 members with 20 distinct keys inside.
    for (int i = 0; i < 20; ++i) inner += "\"i" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    inner += "\"i3\":99}";
    for (int i = 0; i < 20; ++i) outer += "\"o" + std::to_string(i) + "\":" + (i == 5 ? inner : "0") + ",";
    outer += "\"o5\":" + inner + ",\"o0\":1}";
    OJson j;
    ASSERT_TRUE(JsonText::Read(outer, j));
    EXPECT_EQ(j.size(), 20u);
    EXPECT_EQ(j.begin().key(), "o0");
    EXPECT_EQ(j["o0"], 1);
    EXPECT_EQ(j["o5"].size(), 20u);
    EXPECT_EQ(j["o5"]["i3"], 99);
    EXPECT_EQ(std::next(j["o5"].begin(), 3).key(), "i3");
}

TEST(JsonText, WritesShortestNumbersAndEscapesOutsidePrintableAscii) {
    OJson j = OJson::object();
    // Widening 0.1f to double and writing that would give 0.10000000149011612; the helper keeps
    // the short digits of the float.
    j["f"] = engine::FloatAsJsonNumber(0.1f);
    j["g"] = engine::FloatAsJsonNumber(12.5f);
    j["h"] = engine::FloatAsJsonNumber(1.0f / 3.0f);
    j["i"] = int64_t{-42};
    j["s"] = "caf\xc3\xa9\n\x01";
    EXPECT_EQ(JsonText::Write(j), R"({"f":0.1,"g":12.5,"h":0.33333334,"i":-42,"s":"caf\u00e9\n\u0001"})");
    // Invalid UTF-8 is replaced, not thrown.
    OJson bad = std::string("a\xff" "b");
    // The literal is split because b is a hex digit and would otherwise become part of the escape
    // before it. By default nlohmann's dump throws on such bytes.
    EXPECT_NO_THROW(JsonText::Write(bad));
}

TEST(NumberText, FloatsUseTheShortestTextThatReadsBack) {
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"}, {12.5f, "12.5"}, {2.0f, "2"}, {0.0f, "0"}, {-3.75f, "-3.75"},
        {1e-5f, "1e-05"}, {7.3f, "7.3"}, {100.01f, "100.01"},
    };
    for (auto& [f, text] : cases) EXPECT_EQ(engine::FloatToText(f), text);
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> d(-1e6f, 1e6f);
    for (int i = 0; i < 20000; ++i) {
        float f = d(gen);
        auto back = engine::ParseFloatText(engine::FloatToText(f));
        ASSERT_TRUE(back);
        // The comparison is exact: text that reads back to a neighbouring float is a failure.
        ASSERT_EQ(*back, f) << engine::FloatToText(f);
    }
}

TEST(NumberText, ReadsOnlyWholeFiniteNumbers) {
    const std::pair<const char*, float> ok[] = {
        {"2.5", 2.5f}, {" 2.5 ", 2.5f}, {"+3", 3.0f}, {"-0.5", -0.5f}, {".5", 0.5f}, {"1e2", 100.0f}, {"7", 7.0f},
    };
    // No row holds -99, so a refused text shows up as a mismatch.
    for (auto& [text, v] : ok) EXPECT_EQ(engine::ParseFloatText(text).value_or(-99.0f), v) << text;
    // Spaces around a number and one leading sign are fine, but not two signs, a decimal comma or
    // hex. 1e99 is a well-formed number beyond the range of float.
    for (const char* bad : {"", " ", "abc", "1.5x", "1,5", "nan", "inf", "-inf", "1e99", "--1", "+-1", "0x10"})
        EXPECT_FALSE(engine::ParseFloatText(bad)) << bad;
    EXPECT_EQ(engine::ParseIntText("40").value_or(-1), 40);
    EXPECT_EQ(engine::ParseIntText(" -3 ").value_or(-1), -3);
    // 4.0 and 1e2 have whole values but are not integer texts; 2147483648 is one above the largest
    // 32-bit int.
    for (const char* bad : {"", "4.0", "1e2", "x", "2147483648", "12abc"}) EXPECT_FALSE(engine::ParseIntText(bad)) << bad;
}
