/*
 * Checks how secrets are masked in log lines, when past runs call for a safe start, what a written
 * report contains, and how the watchdog reports a stalled loop. The first two feed tables of
 * strings to plain functions. The other two install the crash handler on a temporary folder, let
 * it write real report files there and read them back. The handler and the log are shared by the
 * whole process, so each of those tests installs its own folder first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/CrashReport.h"
#include "platform/core/Log.h"
#include "support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, which the searches in the tests then fail
// on.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a report's log section.
std::vector<std::string> LogSection(const std::string& report) {
    std::vector<std::string> out;
    std::istringstream in(report);
    bool inLog = false;
    for (std::string line; std::getline(in, line);) {
        // The heading switches collecting on and a line that is exactly "end" switches it off;
        // neither is kept. Logged lines start with their level, such as "[Info]", so their text
        // cannot be taken for either mark.
        if (line.rfind("log (", 0) == 0) inLog = true;
        else if (line == "end") inLog = false;
        else if (inLog) out.push_back(line);
    }
    return out;
}

TEST(CrashReportMasking, SecretsInLogLinesAreCutToTheirFirstCharacter) {
    // A registered secret is masked wherever it stands, even without a telling field name in front
    // of it.
    AddReportSecret("K3bEqXhiUjyc1923");
    // A value under a known name is cut as a whole, so an email field becomes a***. A bare address
    // keeps the first character of both halves, b***@m***. The name must match as a whole word:
    // "monkey=1" ends in "key" yet stays, and an empty value has nothing to cut.
    struct Case {
        std::string line, want;
    } cases[] = {
        {R"(kov: submit {"email":"ann@example.com","amount":"20"})", R"(kov: submit {"email":"a***","amount":"20"})"},
        {R"({"deviceId" : "d41d8cd98f00", "idfa":"6D92078A-8246", "level":3})",
         R"({"deviceId" : "d***", "idfa":"6***", "level":3})"},
        {"GET /x?deviceId=abc123&page=2 token=zzz", "GET /x?deviceId=a***&page=2 token=z***"},
        {"bound mail bob.smith+a@mail.example.org for payout", "bound mail b***@m*** for payout"},
        {"wire key K3bEqXhiUjyc1923 loaded", "wire key K*** loaded"},
        {"curLevel 12, keyboard shown, monkey=1", "curLevel 12, keyboard shown, monkey=1"},
        {R"({"key":""})", R"({"key":""})"},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskSecrets(c.line), c.want) << c.line;
}

TEST(CrashReportSafeMode, ThreeRunsInARowThatCrashedEarlyMakeASafeStart) {
    // The number after "crash" is how long the run lasted, not a clock time: "start 1" is followed
    // by "crash 0" in the last case. A crash at 59 still counts as early and one at 61 does not.
    // That last case also shows that a start marked "safe" does not break the row: its crashes at
    // 0, 5 and 0 make three.
    struct Case {
        const char* runs;
        bool safe;
    } cases[] = {
        {"", false},
        {"start 1\ncrash 2\nstart 2\ncrash 3\n", false},                                  // two
        {"start 1\ncrash 2\nstart 2\ncrash 3\nstart 3\ncrash 59\n", true},                // three early
        {"start 1\ncrash 2\nstart 2\ncrash 3\nstart 3\ncrash 61\n", false},               // one late
        {"start 1\ncrash 2\nstart 2\nexit\nstart 3\ncrash 1\nstart 4\ncrash 1\n", false}, // a clean run between
        {"start 1\ncrash 2\nstart 2\n\nstart 3\ncrash 1\nstart 4\ncrash 1\n", false},     // killed, not crashed
        {"start 0\nexit\nstart 1\ncrash 0\nstart 2 safe\ncrash 5\nstart 3\ncrash 0\n", true},
    };
    for (const Case& c : cases) EXPECT_EQ(CrashHandler::SafeModeFromRuns(c.runs), c.safe) << c.runs;
}

TEST(CrashReport, AReportCarriesTheStampFramesAndTheLast200LogLinesMasked) {
    testsupport::TempDir data;
    CrashHandler::Install(data.path());
    ASSERT_EQ(CrashHandler::reportDir(), data / "crash-reports");
    testsupport::LogCapture quiet;
    // More lines than a report keeps, so the oldest 50 must drop out.
    for (int i = 0; i < 250; ++i) Log::Info("line " + std::to_string(i) + " for carol@example.net");
    const std::string file = CrashHandler::WriteReport("test", "mail dave@example.com", CrashHandler::CurrentFrames());
    ASSERT_FALSE(file.empty());
    const std::string report = ReadAll(file);
    EXPECT_NE(report.find("version: " + Application::version() + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("commit: " + Application::commit() + "\n"), std::string::npos);
    // An empty build id is written as "none", so the field is there either way.
    EXPECT_NE(report.find("build id: " + (Application::buildId().empty() ? std::string("none") : Application::buildId())),
              std::string::npos);
    EXPECT_NE(report.find("detail: mail d***@e***\n"), std::string::npos);
    EXPECT_NE(report.find("frames:\n"), std::string::npos);
    EXPECT_NE(report.find("test_platform_core"), std::string::npos) << "the frames name the program";
    const std::vector<std::string> lines = LogSection(report);
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.front(), "[Info] line 50 for c***@e***");
    EXPECT_EQ(lines.back(), "[Info] line 249 for c***@e***");
    EXPECT_EQ(report.find("example.net"), std::string::npos);
    EXPECT_EQ(CrashHandler::PendingReports(), std::vector<std::string>{file});
    // Marking a report as sent moves it to the sent folder under the same file name, which takes
    // it off the pending list.
    ASSERT_TRUE(CrashHandler::MarkSent(file));
    EXPECT_TRUE(CrashHandler::PendingReports().empty());
    EXPECT_TRUE(fs::exists(data / "crash-reports/sent/" + fs::path(file).filename().string()));
}

// The watchdog's own thread catches the frames of the thread that stopped beating.
TEST(CrashReport, AStalledLoopGetsOneHangReportPerStallAndABeatingOneNone) {
    testsupport::TempDir data;
    CrashHandler::Install(data.path());
    testsupport::LogCapture quiet;
    // Declared after the folder and the log capture, so it is destroyed before them and its thread
    // never outlives what it writes to.
    Watchdog dog(0.3);
    using namespace std::chrono_literals;
    // A beat every 20 ms stays far below the 0.3 s limit, even if a sleep runs somewhat long.
    const auto beatFor = [&](std::chrono::milliseconds total) {
        for (auto until = std::chrono::steady_clock::now() + total; std::chrono::steady_clock::now() < until;) {
            dog.Beat();
            std::this_thread::sleep_for(20ms);
        }
    };
    // 800 ms is more than twice the limit, so a watchdog that ignored beats would have reported by
    // now.
    beatFor(800ms);
    EXPECT_EQ(dog.hangsReported(), 0);
    dog.Beat();
    // A stall: this thread sleeps, as a frame that never ends would; the report comes meanwhile.
    for (auto until = std::chrono::steady_clock::now() + 30s;
         dog.hangsReported() == 0 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);
    // Stops the test here if no report came, since the lines below read that report's file.
    ASSERT_EQ(dog.hangsReported(), 1);
    // Two more limits pass without a beat, and the same stall must not be reported again.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(dog.hangsReported(), 1) << "one report per stall";
    const std::string report = ReadAll(dog.lastReport());
    EXPECT_NE(report.find("kind: hang\n"), std::string::npos) << report;
    EXPECT_NE(report.find("detail: the frame has not ended for "), std::string::npos);
    // On Linux sleep_for ends in a nanosleep call, so this name shows that the frames come from
    // the sleeping thread and not from the watchdog's own.
    EXPECT_NE(report.find("nanosleep"), std::string::npos) << "the stalled thread's frames: " << report;
    EXPECT_TRUE(quiet.contains("hang report written to " + dog.lastReport()));
    // Beats resume and then stop once more, which makes a second, separate stall.
    beatFor(200ms);
    dog.Beat();
    for (auto until = std::chrono::steady_clock::now() + 30s;
         dog.hangsReported() == 1 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(dog.hangsReported(), 2) << "beating again re-arms it";
}

}  // namespace
