// The shared random generator's shuffle rule and the composite formatter.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "framework/util/Utility.h"
#include "framework/log/VorelleFrameworkException.h"

namespace {

using Vorelle::Utility;

// Scripts the generator's draws and records the ranges asked for.
class ScriptedRandom : public ::testing::Test {
protected:
    // Loads the values to hand out and installs a source that captures this fixture. Because the
    // source is shared by the whole generator, TearDown has to remove it before the fixture is
    // destroyed, or a later draw would reach a dead object.
    void Script(std::deque<int> draws) {
        m_draws = std::move(draws);
        Utility::Random::SetSourceForTests([this](int32_t min, int32_t max) {
            asked.emplace_back(min, max);
            // Once the script is used up, the lower bound is returned, which stays within the
            // asked range. Extra draws therefore do not fail here; they show up in the size of
            // asked.
            if (m_draws.empty()) return min;
            int v = m_draws.front();
            m_draws.pop_front();
            return v;
        });
    }
    void TearDown() override { Utility::Random::SetSourceForTests({}); }
    std::vector<std::pair<int, int>> asked;

private:
    std::deque<int> m_draws;
};

TEST_F(ScriptedRandom, RandomListSwapsPairsOfIndependentDrawsOncePerEntry) {
    std::vector<std::string> list{"a", "b", "c", "d"};
    // Four rounds: swap(0,3), swap(2,2), swap(1,0), swap(3,1).
    Script({0, 3, 2, 2, 1, 0, 3, 1});
    Utility::Random::RandomList(list);
    // a b c d -> d b c a -> (same) -> b d c a -> b a c d
    EXPECT_EQ(list, (std::vector<std::string>{"b", "a", "c", "d"}));
    // Two draws for each of the four entries make eight. The range is the full half-open 0 to 4
    // each time and does not shrink from round to round, so an entry may be swapped with itself or
    // moved more than once.
    ASSERT_EQ(asked.size(), 8u);
    for (auto& r : asked) EXPECT_EQ(r, (std::pair<int, int>{0, 4}));
}

TEST_F(ScriptedRandom, RandomListOfOneOrNoEntries) {
    std::vector<int> one{7};
    // A single entry still takes its one round of two draws, both over a range that holds only 0.
    Script({0, 0});
    Utility::Random::RandomList(one);
    EXPECT_EQ(one, std::vector<int>{7});
    EXPECT_EQ(asked.size(), 2u);
    std::vector<int> none;
    // asked gathers ranges across calls, so it is emptied before checking that an empty list draws
    // nothing.
    asked.clear();
    Utility::Random::RandomList(none);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(asked.empty());
}

TEST(Random, GetRandomStaysInHalfOpenRange) {
    bool sawMin = false, sawTop = false;
    // The range holds five values. With even draws, the chance of missing a given one 2000 times
    // is 0.8 to the power 2000, so the check on both ends does not fail by bad luck.
    for (int i = 0; i < 2000; ++i) {
        int v = Utility::Random::GetRandom(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        sawMin |= v == -2;
        sawTop |= v == 2;
    }
    EXPECT_TRUE(sawMin && sawTop);
    // Equal bounds are accepted and give the bound itself although the half-open range is empty;
    // only reversed bounds raise.
    EXPECT_EQ(Utility::Random::GetRandom(5, 5), 5);
    EXPECT_THROW(Utility::Random::GetRandom(5, 4), Vorelle::VorelleFrameworkException);
}

TEST(Format, CompositeFormatting) {
    struct Case {
        std::string got, want;
    };
    // Rules worth keeping in mind: a positive width aligns right and a negative one left, F2 and
    // f1 fix the decimals (2.75 gives 2.8), a float 0.1f prints as 0.1 without its binary tail,
    // true prints as True, a null string prints as nothing, and a vector of FormatArg is taken as
    // the argument list, not as one argument.
    const Case cases[] = {
        {Utility::String::Format("{0} Expand, Now Capacity : {1}", "UpdateContainer", 128),
         "UpdateContainer Expand, Now Capacity : 128"},
        {Utility::String::Format("{1}{0}{1}", 'x', std::string("y")), "yxy"},
        {Utility::String::Format("{{{0}}}", 3), "{3}"},
        {Utility::String::Format("{0:F2}|{1:f1}|{2}|{3}", 1.25, 2.75f, 0.1, 0.1f), "1.25|2.8|0.1|0.1"},
        {Utility::String::Format("[{0,4}][{1,-4}]", 7, "ab"), "[   7][ab  ]"},
        {Utility::String::Format("{0:D3} {1} {2}", 5, true, static_cast<const char*>(nullptr)), "005 True "},
        {Utility::String::Format("no placeholders"), "no placeholders"},
        {Utility::String::Format("{0}", std::vector<Vorelle::FormatArg>{42}), "42"},
        {Utility::String::Format("没有找到{0}类", "GameScene"), "没有找到GameScene类"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, NullOrMalformedFormatRaises) {
    // Caught by hand so that the message can be compared; FAIL covers the case where nothing is
    // thrown.
    try {
        Utility::String::Format(nullptr, 1);
        FAIL() << "no exception";
    } catch (const Vorelle::VorelleFrameworkException& e) {
        EXPECT_STREQ(e.what(), "Format is invalid.");
    }
    // Only argument 0 is supplied, so "{1}" is past the end. The others are an unclosed brace, a
    // lone closing brace, an index that is not a number and a comma without a width.
    for (const char* bad : {"{1}", "{0", "}", "{x}", "{0,}"})
        EXPECT_THROW(Utility::String::Format(bad, 1), Vorelle::VorelleFrameworkException) << bad;
}

TEST(Format, EachThreadFormatsIntoItsOwnBuffer) {
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    // Each thread writes only to its own slot of a vector that is never resized, so no lock is
    // needed. A thread that sees a mixed-up line returns early, its slot stays empty, and the
    // comparison after the joins fails for it.
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([t, &results] {
            std::string last;
            for (int i = 0; i < 2000; ++i) {
                last = Utility::String::Format("thread {0} line {1}", t, i);
                if (last != "thread " + std::to_string(t) + " line " + std::to_string(i)) return;
            }
            results[t] = last;
        });
    for (auto& th : threads) th.join();
    for (size_t t = 0; t < results.size(); ++t)
        EXPECT_EQ(results[t], "thread " + std::to_string(t) + " line 1999");
}

}  // namespace
