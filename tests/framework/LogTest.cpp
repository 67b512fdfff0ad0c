// The framework log facade and its default sink.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/log/VorelleFrameworkException.h"
#include "framework/log/VorelleFrameworkLog.h"
#include "support/TestEngine.h"

namespace {

using Vorelle::VorelleFrameworkLog;
using Level = Vorelle::VorelleFrameworkLogLevel;

// Exercises the log facade by swapping its sink. A recording sink shows which level and text come
// through, a null sink shows that calls then do nothing, and the default sink is checked through
// the captured engine log. The sink is set through static calls and outlives a case, so each case
// installs the one it needs before logging and the fixture puts a default one back afterwards.
struct Recorder : Vorelle::ILogHelper {
    std::vector<std::pair<Level, std::string>> lines;
    void Log(Level level, const std::string& message) override { lines.emplace_back(level, message); }
};

// Restores the default sink the boot installs, whatever a case did.
class FrameworkLog : public ::testing::Test {
protected:
    void TearDown() override { VorelleFrameworkLog::SetLogHelper(std::make_shared<Vorelle::DefaultLogHelper>()); }
    testsupport::LogCapture log;
};

TEST_F(FrameworkLog, WithoutSinkNothingIsFormattedOrRaised) {
    VorelleFrameworkLog::SetLogHelper(nullptr);
    EXPECT_NO_THROW(VorelleFrameworkLog::Info("{0} and {1}", 1));  // would be a bad index if formatted
    // A null format passes only because there is no sink; the next case makes the same call with
    // one installed and it throws.
    EXPECT_NO_THROW(VorelleFrameworkLog::Info(nullptr, 1));
    EXPECT_NO_THROW(Vorelle::Log::Error("x"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FrameworkLog, SinkGetsLevelAndFormattedText) {
    auto rec = std::make_shared<Recorder>();
    VorelleFrameworkLog::SetLogHelper(rec);
    VorelleFrameworkLog::Info("plain");
    VorelleFrameworkLog::Warning("{0}-{1}", "a", 2);
    // Arguments may also come as one vector, which is spread over the placeholders: {1, 2, 3, 4}
    // gives "1234".
    VorelleFrameworkLog::Error("{0}{1}{2}{3}", std::vector<Vorelle::FormatArg>{1, 2, 3, 4});
    Vorelle::Log::Info("GI Init");
    // Must stop the case on a wrong count, because the checks below index the vector.
    ASSERT_EQ(rec->lines.size(), 4u);
    EXPECT_EQ(rec->lines[0], (std::pair<Level, std::string>{Level::Info, "plain"}));
    EXPECT_EQ(rec->lines[1], (std::pair<Level, std::string>{Level::Warning, "a-2"}));
    EXPECT_EQ(rec->lines[2], (std::pair<Level, std::string>{Level::Error, "1234"}));
    EXPECT_EQ(rec->lines[3], (std::pair<Level, std::string>{Level::Info, "GI Init"}));
    EXPECT_THROW(VorelleFrameworkLog::Info(nullptr, 1), Vorelle::VorelleFrameworkException);
}

TEST_F(FrameworkLog, SecondSinkReplacesTheFirst) {
    auto first = std::make_shared<Recorder>(), second = std::make_shared<Recorder>();
    VorelleFrameworkLog::SetLogHelper(first);
    VorelleFrameworkLog::Info("one");
    VorelleFrameworkLog::SetLogHelper(second);
    VorelleFrameworkLog::Info("two");
    // The first sink still holds one line, so "two" went to the new sink alone.
    ASSERT_EQ(first->lines.size(), 1u);
    ASSERT_EQ(second->lines.size(), 1u);
    EXPECT_EQ(second->lines[0].second, "two");
}

TEST_F(FrameworkLog, DefaultSinkWritesEngineLinesAndRejectsOtherLevels) {
    VorelleFrameworkLog::SetLogHelper(std::make_shared<Vorelle::DefaultLogHelper>());
    VorelleFrameworkLog::Info("i-line");
    VorelleFrameworkLog::Warning("EventQue is Full");
    VorelleFrameworkLog::Error("e-line");
    EXPECT_EQ(log.count("i-line", engine::LogLevel::Info), 1);
    EXPECT_EQ(log.count("EventQue is Full", engine::LogLevel::Warning), 1);
    EXPECT_EQ(log.count("e-line", engine::LogLevel::Error), 1);
    // Three calls give three lines in total, so nothing is written twice.
    EXPECT_EQ(log.lines().size(), 3u);
    try {
        // 7 is not a level the default sink writes; it throws with the message as the exception
        // text.
        VorelleFrameworkLog::Write(static_cast<Level>(7), "odd level");
        FAIL() << "no exception";
    } catch (const Vorelle::VorelleFrameworkException& e) {
        EXPECT_STREQ(e.what(), "odd level");
    }
}

}  // namespace
