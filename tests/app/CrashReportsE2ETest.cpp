// The game binary's crash paths (--crash-test): each way of dying leaves a report in the data
// folder; the next start sends them to the reference server's /crash, which groups them; three
// early crashes make a safe start; a frame that never ends leaves a hang report.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server/ServerProcess.h"
#include "support/GameProcess.h"
#include "support/KilledGame.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using testsupport::GameRun;
using testsupport::RunGame;

namespace {
namespace crashes {

// Starts the real game binary, makes it crash or hang on purpose, and follows the report from the
// data folder to the server's groups. The helpers read report files, list them by name prefix and
// cut out sections of their text. State passes between runs through the data folder alone, so runs
// that share one see each other's reports and count as successive starts. That makes the order of
// runs part of the first test: three crashes, a sending start, one more crash, and a second
// sending start.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lists the entries directly inside dir whose names start with prefix, files and folders alike; an
// empty prefix matches every entry. A missing folder sets ec and gives an empty list instead of
// throwing. Subfolders are not entered, so reports already moved into "sent" are not counted with
// the waiting ones.
std::vector<std::string> Files(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0) out.push_back(it->path().string());
    // Directory order is unspecified, so the paths are sorted to make back() mean the last name.
    std::sort(out.begin(), out.end());
    return out;
}

// Gives the text after the first from, up to the next to. For "build id 4f2" and a newline, with
// "build id " and the newline as marks, that is "4f2". A missing from gives an empty string, and a
// missing to gives the rest of the text.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t a = text.find(from);
    if (a == std::string::npos) return "";
    const size_t b = text.find(to, a + from.size());
    return text.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Builds the arguments for a run without the test's server: the address is a loopback port on
// which these tests start nothing. The options in more go last.
std::vector<std::string> Offline(const std::string& dataDir, std::vector<std::string> more) {
    std::vector<std::string> args = {"--headless", "--data-dir", dataDir, "--cash-wait", "1", "--server", "http://127.0.0.1:9"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(E2ECrashReports, EachCrashLeavesAReportTheNextStartSendsAndTheServerGroups) {
    ASSERT_TRUE(fs::exists(testsupport::BinDir() + "/puzzle")) << "build the puzzle target first";
    const GameRun version = RunGame({"--version"});
    const std::string buildId = Between(version.output, "build id ", "\n");
    // With an empty id the later search would only look for a bare "build id: " line and prove
    // nothing about the binary.
    ASSERT_FALSE(buildId.empty()) << version.output;
    // Trailing whitespace is trimmed below, because a key with its newline still attached would
    // not match a key leaked in the middle of a line. An empty key would be found at position 0
    // and so fail the check.
    std::string wireKey = ReadAll(testsupport::SourceDir() + "/assets/StreamingAssets/wire.key");
    while (!wireKey.empty() && std::isspace(static_cast<unsigned char>(wireKey.back()))) wireKey.pop_back();

    // The three crashes share one data folder, so the start that follows finds all of their
    // reports and an unbroken row of early crashes.
    testsupport::TempDir data, store;
    const fs::path reports = data / "crash-reports";
    struct Case {
        const char* kind;
        // The uncaught exception also ends in SIGABRT, since std::terminate calls abort by
        // default. Only the text in says tells it from the plain abort.
        int signal;
        const char* says;
    } cases[] = {
        {"segv", SIGSEGV, "signal: SIGSEGV (11)\naddress: 0x0\n"},
        {"abort", SIGABRT, "signal: SIGABRT (6)\n"},
        {"throw", SIGABRT, "kind: uncaught exception\ndetail: std::runtime_error: crash test: an exception nobody catches\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const size_t before = Files(reports, "crash-").size();
        const GameRun r = RunGame(Offline(data.path(), {"--crash-test", c.kind, "--log-level", "debug"}));
        // The process has to die by the original signal. A handler that wrote the report and then
        // exited normally would fail here.
        ASSERT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == c.signal) << r.output;
        EXPECT_TRUE(r.has("a report was written into the data folder's crash-reports")) << r.output;
        const std::vector<std::string> now = Files(reports, "crash-");
        ASSERT_EQ(now.size(), before + 1);
        // Taking the last name as the new report relies on file names that sort in the order they
        // were written.
        const std::string report = ReadAll(now.back());
        EXPECT_EQ(report.rfind("puzzle crash report\n", 0), 0u);
        EXPECT_NE(report.find(c.says), std::string::npos) << report;
        EXPECT_NE(report.find("build id: " + buildId + "\n"), std::string::npos) << report;
        EXPECT_NE(report.find("version: "), std::string::npos);
        // The frames section runs up to the "log (" heading, and each counted line ends in a
        // newline.
        EXPECT_GE(Lines(Between(report, "frames:\n", "log (")), 4u) << report;
        EXPECT_NE(report.find("Engine4Step"), std::string::npos) << "the frames reach the frame loop: " << report;
        const std::string log = Between(report, "secrets masked):\n", "end\n");
        EXPECT_LE(Lines(log), 200u);
        EXPECT_NE(log.find("[Info] puzzle: crash test: " + std::string(c.kind)), std::string::npos) << report;
        EXPECT_EQ(report.find(wireKey), std::string::npos) << "the wire key stays out of reports";
        // The closing line comes last, so finding it at the very end shows that the report was not
        // cut short.
        EXPECT_TRUE(report.size() > 0 && report.compare(report.size() - 4, 4, "end\n") == 0);
    }

    // The next start: three early crashes in a row make it safe, and it sends the reports.
    testsupport::ServerProcess server({"--db", store / "server.sqlite3"});
    ASSERT_GT(server.port(), 0);
    const GameRun sending = testsupport::RunGameUntil(
        {"--headless", "--data-dir", data.path(), "--server", server.url(), "--crash-reports", "send", "--cash-wait", "1"},
        {{"starting in safe mode", "puzzle: safe mode: no ads this run", " was sent ("}, 120});
    // The game waits at exit for the reports in flight.
    EXPECT_TRUE(sending.exitedWith(0)) << sending.output;
    // A sent report leaves the waiting folder and is kept under "sent", so the two counts go from
    // 3 and 0 to 0 and 3.
    EXPECT_EQ(Files(reports / "sent", "crash-").size(), 3u);
    EXPECT_TRUE(Files(reports, "crash-").empty());
    // Three kinds of death, three groups; each names its frames.
    const std::vector<std::string> groups = Files(store / "crash-reports", "");
    ASSERT_EQ(groups.size(), 3u);
    std::string summaries;
    for (const std::string& g : groups) summaries += ReadAll(g + "/group.txt") + "--\n";
    EXPECT_NE(summaries.find("kind: signal, signal: SIGSEGV (11)"), std::string::npos) << summaries;
    EXPECT_NE(summaries.find("kind: uncaught exception"), std::string::npos) << summaries;
    EXPECT_NE(summaries.find("libpuzzle_platform_core.so!engine::Guard("), std::string::npos) << summaries;

    // The same crash again lands in the same group; a clean run ended the safe mode.
    const GameRun again = RunGame(Offline(data.path(), {"--crash-test", "segv"}));
    ASSERT_TRUE(WIFSIGNALED(again.status)) << again.output;
    const GameRun resend = testsupport::RunGameUntil(
        {"--headless", "--data-dir", data.path(), "--server", server.url(), "--crash-reports", "send", "--cash-wait", "1"},
        {{" was sent ("}, 120});
    EXPECT_TRUE(resend.exitedWith(0)) << resend.output;
    EXPECT_FALSE(resend.has("safe mode")) << resend.output;
    EXPECT_TRUE(Files(reports, "crash-").empty());
    EXPECT_EQ(Files(store / "crash-reports", "").size(), 3u);
    std::string segvGroup;
    // Only the segv group mentions SIGSEGV. If none did, segvGroup would stay empty, the path
    // would name no group, and the count check below would fail.
    for (const std::string& g : groups)
        if (ReadAll(g + "/group.txt").find("SIGSEGV") != std::string::npos) segvGroup = g;
    // The first line holds the number of reports: one from the first round and one from the
    // repeat.
    EXPECT_EQ(ReadAll(segvGroup + "/group.txt").rfind("count 2\n", 0), 0u) << ReadAll(segvGroup + "/group.txt");
}

// Checks that a report is neither sent nor lost without consent, first with no --crash-reports
// option and then with "keep".
TEST(E2ECrashReports, ReportsWaitUntilThePlayerAgreesToSendThem) {
    testsupport::TempDir data;
    const GameRun crash = RunGame(Offline(data.path(), {"--crash-test", "abort"}));
    ASSERT_TRUE(WIFSIGNALED(crash.status));
    // Headless nobody can be asked: the report waits, and nothing was sent.
    // Ends on the line it needs, not after a frame count.
    const GameRun next = testsupport::RunGameUntil(
        Offline(data.path(), {}), {{"a report waits in the data folder (start with --crash-reports send to send it)"}, 120});
    EXPECT_TRUE(next.exitedWith(0)) << next.output;
    EXPECT_TRUE(next.has("a report waits in the data folder (start with --crash-reports send to send it)")) << next.output;
    const GameRun kept = RunGame(Offline(data.path(), {"--frames", "5", "--crash-reports", "keep"}));
    EXPECT_FALSE(kept.has("Crash:")) << kept.output;
    // The report is still waiting after two further starts, and the missing "sent" folder shows
    // that none was moved.
    EXPECT_EQ(Files(data / "crash-reports", "crash-").size(), 1u);
    EXPECT_FALSE(fs::exists(data / "crash-reports/sent"));
}

TEST(E2ECrashReports, AFrameThatNeverEndsLeavesAHangReport) {
    testsupport::TempDir data;
    // A hung game cannot exit by itself, so the run is killed once the line that announces the
    // report appears.
    const testsupport::KilledRun r =
        testsupport::RunGameKilledAt(Offline(data.path(), {"--crash-test", "hang"}), {"hang report written to", 1, 120});
    ASSERT_TRUE(r.onLine) << r.run.output;
    const std::vector<std::string> hangs = Files(data / "crash-reports", "hang-");
    ASSERT_EQ(hangs.size(), 1u) << r.run.output;
    const std::string report = ReadAll(hangs[0]);
    // The text stops after "6." because the fraction varies with timing: 6.0 and 6.9 seconds both
    // match.
    EXPECT_NE(report.find("kind: hang\ndetail: the frame has not ended for 6."), std::string::npos) << report;
    EXPECT_NE(report.find("Engine4Step"), std::string::npos) << "the stalled main thread's frames: " << report;
    EXPECT_NE(report.find("[Info] puzzle: crash test: hang"), std::string::npos);
}

}  // namespace crashes
}  // namespace
