/*
 * Runs the helpers of GameUtility against tables of inputs and expected results: text splitting
 * and parsing, percentages, random draws, JSON, file reading, UI sizes and prefab loading. Random
 * results become predictable by swapping the shared random source for a scripted one, which must
 * stay in scope for as long as draws are to follow the script. For refused input the tests look
 * beyond the return value, at the log, the exception or the untouched output. Only the tests that
 * need game objects or prefabs start an engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <set>

#include <unistd.h>

#include "support/TestEngine.h"
#include "platform/core/Application.h"
#include "platform/core/Object.h"
#include "services/GameUtility.h"

using engine::LogLevel;
using List = std::vector<std::string>;

namespace {

// Replays a fixed list of draws and records the ranges asked for.
struct ScriptedRandom {
    // The list is used in a circle, so {3, 0} answers 3, 0, 3; an empty list answers the lower
    // bound. Values are not checked against the range asked for, so a script has to fit it.
    std::vector<int> draws;
    std::vector<std::pair<int, int>> asked;
    size_t next = 0;
    ScriptedRandom() {
        // The source captures this, so it must be cleared before the object dies. Do not copy the
        // object either: the copy's destructor would clear the source, and the lambda would still
        // point at the first one.
        GameUtility::SetRandomSource([this](int lo, int hi) {
            asked.emplace_back(lo, hi);
            return draws.empty() ? lo : draws[next++ % draws.size()];
        });
    }
    ~ScriptedRandom() { GameUtility::SetRandomSource(nullptr); }
};

}  // namespace

TEST(GameUtilitySplitOfCsv, SplitsQuoteAware) {
    // There is one field more than there are commas outside quotes: ",," has two and gives three
    // fields, and an empty line gives one empty field.
    struct Case {
        std::string line;
        List fields;
    } cases[] = {
        {R"(a,"b,c",d)", {"a", "b,c", "d"}},
        {R"(a,b,"c")", {"a", "b", R"("c")"}},        // the last field keeps its quotes
        {"a,b,", {"a", "b", ""}},                      // a trailing comma ends with an empty field
        {",,", {"", "", ""}},
        {"", {""}},
        {R"("x""y",z)", {R"(x""y)", "z"}},            // inner doubled quotes stay
        {R"("",z)", {"", "z"}},
        {R"("a,b)", {R"("a,b)"}},                     // an unclosed quote swallows the rest
        {R"(1,"two, three","four",5)", {"1", "two, three", "four", "5"}},
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtility::SplitOfCsv(c.line), c.fields) << c.line;
}

TEST(GameUtilityVector, BuildAndParse) {
    // Not every list survives the round trip: "[]" is refused by ParseVector below, and so is
    // "[5]", while "[55]" parses.
    EXPECT_EQ(GameUtility::BuildVector({3, 15}), "[3|15]");
    EXPECT_EQ(GameUtility::BuildVector({}), "[]");
    EXPECT_EQ(GameUtility::ParseVector(GameUtility::BuildVector({3, 15})), (std::vector<int>{3, 15}));
    // Blanks are accepted around the brackets and around each number, and values may run up to the
    // largest 32-bit int.
    struct Case {
        std::string text;
        std::vector<int> values;
    } good[] = {
        {"[55]", {55}},
        {" [1|-2|3] ", {1, -2, 3}},
        {"[ 7 | 8 ]", {7, 8}},
        {GameUtility::BuildVector({-1, 0, 2147483647}), {-1, 0, 2147483647}},
    };
    for (const auto& c : good) EXPECT_EQ(GameUtility::ParseVector(c.text), c.values) << c.text;

    for (const std::string bad : {"[5]", "[]", "[|]", "3|15", "[3|15", "(3|15)", "[3|x]", "[1|]", "[2x|3]",
                                  "[99999999999]"}) {
        // Caught by hand so that the message can be read. A number too large for an int must
        // arrive as invalid_argument as well; a std::out_of_range would slip past this catch and
        // fail the test.
        try {
            GameUtility::ParseVector(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::invalid_argument& e) {
            // A search with rfind from position 0 can match only at the start, so a result of 0
            // means the message begins with this text.
            EXPECT_EQ(std::string(e.what()).rfind("ParseVector Error", 0), 0u) << bad << ": " << e.what();
        }
    }
}

TEST(GameUtilitySplitTrim, KeepsTrimmedNonEmptyParts) {
    EXPECT_EQ(GameUtility::Split_Trim(" a , b,,c ", ','), (List{"a", "b", "c"}));
    EXPECT_EQ(GameUtility::Split_Trim("one", ','), (List{"one"}));
    // When trimming leaves no part at all, the caller gets an empty optional and not an empty
    // list, so the result must be tested before use.
    EXPECT_FALSE(GameUtility::Split_Trim(" , ,  ,", ',').has_value());
    EXPECT_FALSE(GameUtility::Split_Trim("", ',').has_value());
}

TEST(GameUtilitySplitSubStrings, TakesSpans) {
    // A span runs from the first opener to the next closer, and text between spans is dropped.
    // Without a complete span the whole text comes back as the single entry, so the size of the
    // result does not tell whether a span was found.
    struct Case {
        char l, r;
        std::string text;
        List out;
    } cases[] = {
        {'[', ']', "x[ab]y[c]", {"ab", "c"}},
        {'[', ']', "no spans", {"no spans"}},
        {'[', ']', "[a[b]c]", {"a[b"}},     // a second opener is text; the stray closer is ignored
        {'[', ']', "]x[y", {"]x[y"}},       // an unclosed span finds nothing
        {'[', ']', "[]", {""}},
        {'|', '|', "|a|b|", {"|a|b|"}},     // equal characters never close
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtility::SplitSubStringsAround(c.l, c.r, c.text), c.out) << c.text;
}

TEST(GameUtilityPercent, ConvertsAndRefusesSafely) {
    // Blank text is a silent zero, while text that cannot be read is a zero with a warning. The
    // number is divided by 100 and keeps its sign, so "-20%" gives -0.2.
    struct Case {
        std::string text;
        float value;
        bool warns;
    } cases[] = {
        {"", 0.0f, false},     {"   ", 0.0f, false}, {" 80% ", 0.8f, false}, {"12.5%", 0.125f, false},
        {"-20%", -0.2f, false}, {"100 %", 1.0f, false}, {"50", 0.0f, true},  {"abc%", 0.0f, true},
        {"%", 0.0f, true},      {"1.5%%", 0.0f, true},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        EXPECT_FLOAT_EQ(GameUtility::ConvertPercent(c.text), c.value) << c.text;
        EXPECT_EQ(log.count("ConvertPercent", LogLevel::Warning) > 0, c.warns) << c.text;
    }
}

TEST(GameUtilityRandom, IsPassProbabilityDrawsOneTo99) {
    ScriptedRandom rnd;
    // A draw passes when it is not above the probability: 50 passes at 50, 51 does not. With draws
    // from 1 to 99, a probability of 0 or less never passes and one of 99 or more always does.
    struct Case {
        int draw, probability;
        bool pass;
    } cases[] = {{1, 0, false}, {1, 1, true}, {50, 50, true}, {51, 50, false}, {99, 98, false}, {99, 99, true},
                 {99, 150, true}, {1, -5, false}};
    for (const auto& c : cases) {
        // Each case replaces the script but not the recorded ranges, which pile up and are checked
        // together after the loop.
        rnd.draws = {c.draw};
        rnd.next = 0;
        EXPECT_EQ(GameUtility::IsPassProbability(c.probability), c.pass) << c.draw << " " << c.probability;
    }
    for (auto [lo, hi] : rnd.asked) {
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, 100);  // exclusive: 99 is the largest draw
    }
}

TEST(GameUtilityRandom, IsPassProbabilityWithTheRealGenerator) {
    int zero = 0, full = 0;
    for (int i = 0; i < 2000; ++i) {
        // Adding the bool counts the passes. Both totals are certain whatever the generator
        // yields, because no draw from 1 to 99 is below 1 or above 99.
        zero += GameUtility::IsPassProbability(0);
        full += GameUtility::IsPassProbability(99);
    }
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(full, 2000);
}

TEST(GameUtilityRandom, GetRandomNumDrawsFromAShrinkingPool) {
    {
        ScriptedRandom rnd;  // always the first pool entry
        EXPECT_EQ(GameUtility::GetRandomNum(2, 6, 3), (std::vector<int>{2, 3, 4}));
        // The four candidates are 2 to 5. Each pick takes its entry out, so the exclusive upper
        // bound drops from 4 to 3 to 2.
        EXPECT_EQ(rnd.asked, (std::vector<std::pair<int, int>>{{0, 4}, {0, 3}, {0, 2}}));
    }
    {
        ScriptedRandom rnd;
        // Each draw is an index into what is left, and removal keeps the order: 3 takes 13 from
        // 10, 11, 12, 13; 0 takes 10; 1 takes 12 from 11, 12; the last 0 takes 11. The request for
        // ten ends after four.
        rnd.draws = {3, 0, 1, 0};
        EXPECT_EQ(GameUtility::GetRandomNum(10, 14, 10), (std::vector<int>{13, 10, 12, 11}));
    }
    // A count above the pool size is cut down to it. An empty or reversed range and a count of
    // zero or less give an empty list.
    struct Case {
        int min, max, count;
        size_t size;
    } cases[] = {{0, 5, 10, 5}, {0, 5, 2, 2}, {5, 5, 3, 0}, {7, 3, 3, 0}, {0, 5, 0, 0}, {0, 5, -1, 0}};
    for (const auto& c : cases) {
        auto v = GameUtility::GetRandomNum(c.min, c.max, c.count);
        EXPECT_EQ(v.size(), c.size) << c.min << ".." << c.max << " x" << c.count;
        EXPECT_EQ(std::set<int>(v.begin(), v.end()).size(), v.size()) << "distinct";
        for (int x : v) {
            EXPECT_GE(x, c.min);
            EXPECT_LT(x, c.max);
        }
    }
    // With the whole pool requested, the set of values is certain but their order is not, hence
    // the sort.
    auto all = GameUtility::GetRandomNum(0, 5, 10);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(GameUtilityRandom, GetRandomNumWithExclusions) {
    // When the request covers all the candidates, this overload returns them in ascending order
    // without mixing, so they can be compared directly, with no script and no sort. That holds for
    // a count equal to the number of candidates too, as in the next line.
    EXPECT_EQ(GameUtility::GetRandomNum(0, 5, 10, {1, 3}), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(GameUtility::GetRandomNum(0, 5, 3, {1, 3, 9}), (std::vector<int>{0, 2, 4}));  // 9 lies outside
    EXPECT_EQ(GameUtility::GetRandomNum(2, 5, 10, {}), (std::vector<int>{2, 3, 4}));
    {
        ScriptedRandom rnd;
        rnd.draws = {2, 0};
        // candidates 1, 3, 4, 5: positions 2 then 0 of the shrinking position pool
        EXPECT_EQ(GameUtility::GetRandomNum(0, 6, 2, {0, 2}), (std::vector<int>{4, 1}));
    }
    testsupport::LogCapture log;
    // A negative minimum is refused with a log entry, whereas a negative exclusion, as in the last
    // check, merely lies outside the range and has no effect.
    EXPECT_TRUE(GameUtility::GetRandomNum(-1, 5, 2, {}).empty());
    EXPECT_TRUE(log.contains("GetRandomNum"));
    EXPECT_EQ(GameUtility::GetRandomNum(0, 3, 5, {-4}), (std::vector<int>{0, 1, 2}));
}

TEST(GameUtilitySerialize, RoundTripsTheAddressList) {
    GameUtility::StringMapList list;
    // Entry 3 holds characters that JSON has to escape. The empty contents must come back as keys
    // with an empty value, not as missing keys.
    for (int i = 0; i < 9; ++i)
        list.push_back({{"title", "Title " + std::to_string(i)}, {"content", i == 3 ? "quote \" and , comma\n" : ""}});
    list[0]["content"] = "Zoë 北京 \\ tab\t";
    const std::string text = GameUtility::SerializeObject(list);
    GameUtility::StringMapList back;
    ASSERT_TRUE(GameUtility::DeserializeObject(text, back));
    EXPECT_EQ(back, list);
    // Plain JSON: no type names in the stored text.
    EXPECT_EQ(text.find("$type"), std::string::npos);
    EXPECT_EQ(GameUtility::SerializeObject({}), "[]");
}

TEST(GameUtilitySerialize, RefusesEverythingButTheFixedShape) {
    // The target starts out filled, since an empty one could not show whether a failed read had
    // cleared it.
    const GameUtility::StringMapList kept = {{{"title", "keep"}, {"content", "me"}}};
    // Accepted is an array of objects whose values are all strings. A number, null or nested
    // object spoils the whole text, and so does one bad element after a good one: nothing is read
    // in part.
    for (const std::string bad : {
             "", "not json", "{}", "[1]", "[[]]", R"([{"title":1}])", R"([{"title":"a","content":null}])",
             R"({"$type":"System.Collections.Generic.List`1[[System.Object]]","$values":[]})",
             R"([{"title":"a"},"x"])", R"([{"title":{"$type":"Evil","cmd":"rm"}}])", "[{\"title\":\"a\"}",
         }) {
        GameUtility::StringMapList out = kept;
        testsupport::LogCapture log;
        EXPECT_FALSE(GameUtility::DeserializeObject(bad, out)) << bad;
        EXPECT_EQ(out, kept) << "left untouched: " << bad;
        EXPECT_TRUE(log.contains("unreadable")) << bad;
    }
    GameUtility::StringMapList out;
    EXPECT_TRUE(GameUtility::DeserializeObject("[]", out));
    EXPECT_TRUE(out.empty());
}

TEST(GameUtilityFiles, ReadFileAllText) {
    // The process id keeps test processes that run side by side out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("svc_readall_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "a.txt").string();
    ASSERT_TRUE(engine::WriteFile(path, "héllo\r\nworld"));
    // The bytes must come back as written, with CR LF left alone and the UTF-8 text intact.
    EXPECT_EQ(GameUtility::ReadFileAllText(path), "héllo\r\nworld");
    EXPECT_THROW(GameUtility::ReadFileAllText((dir / "missing.txt").string()), FileNotFoundError);
    std::filesystem::remove_all(dir);
}

TEST(GameUtilityUI, SizesAreTheSizeDelta) {
    testsupport::TestEngine eng;
    auto* parent = engine::GameObject::Create("P");
    parent->transform().SetSizeDelta({1000, 800});
    auto* e = engine::GameObject::Create("E", parent);
    // The anchors span the left half of a parent 1000 wide, so the rect is 500 plus the size
    // delta: -20 means a rect 480 wide.
    e->transform().SetAnchorMin({0, 0});
    e->transform().SetAnchorMax({0.5f, 1});
    e->transform().SetSizeDelta({-20, 30});
    using UI = GameUtility::UI;
    EXPECT_FLOAT_EQ(UI::GetWidth(e), -20);  // relative to the anchors, not the rect
    EXPECT_FLOAT_EQ(UI::GetHeight(&e->transform()), 30);
    UI::SetWidth(e, 120);
    EXPECT_EQ(UI::GetSize(e), (engine::Vec2{120, 30}));
    UI::SetHeight(e, 45);
    EXPECT_EQ(UI::GetSize(e), (engine::Vec2{120, 45}));
    UI::SetSize(&e->transform(), {7, 9});
    EXPECT_EQ(e->transform().sizeDelta(), (engine::Vec2{7, 9}));
    EXPECT_FLOAT_EQ(e->transform().rect().width, 500 + 7);

    // On a null object the setter does nothing and the getter returns 0, each with one error,
    // which makes the two counted below. The casts choose the GameObject overload, as a bare
    // nullptr would fit the transform one equally well.
    UI::SetWidth(static_cast<engine::GameObject*>(nullptr), 5);
    EXPECT_FLOAT_EQ(UI::GetWidth(static_cast<engine::GameObject*>(nullptr)), 0);
    EXPECT_EQ(eng.log().count("GameUtility.UI.", LogLevel::Error), 2);
}

TEST(GameUtilityTemplates, LoadPrefabNamesAMissingPath) {
    testsupport::TestEngine eng;
    EXPECT_TRUE(GameUtility::LoadPrefab("FrameworkPrefabs/UIMask"));
    // A missing prefab is reported by an empty result and a single error naming the path, not by
    // an exception.
    EXPECT_FALSE(GameUtility::LoadPrefab("Prefabs/NoSuchThing"));
    EXPECT_EQ(eng.log().count("没找到对应的预制体 _path:Prefabs/NoSuchThing", LogLevel::Error), 1);
}
