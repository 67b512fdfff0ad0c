// Runs build/bin/puzzle as a process and reads what it wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "support/TestEngine.h"

namespace {

// Starts the game binary through the shell, waits for it, and judges it by its exit code, its two
// output streams and its log file. Each test builds an argument list, and the fixture quotes it,
// redirects the output into a temporary folder and reads the files back into this struct. Log
// files are then split into lines and searched for marker texts. The tests expect code 0 for a
// normal end, 2 for a bad command line and 3 for a run that missed its awaited text or hit the
// wall limit.
struct Result {
    int code = -1;
    std::string out, err;
};

// Makes one shell word out of any text. A quote inside closes the quoting, adds an escaped quote
// and opens it again, so it's becomes 'it'\''s'. Brackets and spaces in log texts stay literal,
// and an empty argument becomes '' and still reaches the program.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class E2EBoot : public ::testing::Test {
protected:
    void SetUp() override {
        bin = testsupport::BinDir() + "/puzzle";
        // Skipping in SetUp also skips the test body, so a build without the game target does not
        // report failures.
        if (!engine::FileExists(bin)) GTEST_SKIP() << "no game binary at " << bin << " (build target puzzle)";
    }
    Result Run(const std::vector<std::string>& args) {
        std::string cmd = Quote(bin);
        for (auto& a : args) cmd += " " + Quote(a);
        // Each run writes over the same two files, which is why their contents are copied into the
        // Result before returning.
        const std::string outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
        cmd += " >" + Quote(outFile) + " 2>" + Quote(errFile);
        Result r;
        int status = std::system(cmd.c_str());
        // A status that is not a normal exit becomes -1, which equals none of the codes the tests
        // expect.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        engine::ReadFile(outFile, r.out);
        engine::ReadFile(errFile, r.err);
        return r;
    }
    // A file that cannot be opened gives an empty list, so tests should first require a line that
    // must exist before they check that another is absent.
    static std::vector<std::string> Lines(const std::string& file) {
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // Returns the index of the first line containing the text, or -1. The count is of matching
    // lines, so two hits within one line add one.
    static int Find(const std::vector<std::string>& lines, const std::string& text, int* count = nullptr) {
        int first = -1, n = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) {
                if (first < 0) first = static_cast<int>(i);
                ++n;
            }
        if (count) *count = n;
        return first;
    }

    std::string bin;
    testsupport::TempDir dir;
};

TEST_F(E2EBoot, HeadlessRunBootsTheLoadingSceneAndInitialisesOnce) {
    const std::string log = dir / "game.log";
    Result r = Run({"--headless", "--frames", "30", "--data-dir", dir / "data", "--log-file", log});
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = Lines(log);
    int giCount = 0;
    int loader = Find(lines, "[Scene] GameLoader : PPLoading");
    int gi = Find(lines, "GI Init", &giCount);
    ASSERT_GE(loader, 0) << r.err;
    // As loader is at least 0 here, this also proves that the line was found at all.
    EXPECT_GT(gi, loader);
    EXPECT_EQ(giCount, 1);
    EXPECT_LT(Find(lines, "没有找到"), 0);
}

TEST_F(E2EBoot, SceneOptionBindsThatScene) {
    const std::string log = dir / "game.log";
    Result r = Run({"--headless", "--scene", "GameScene", "--frames", "5", "--data-dir", dir / "data",
                    "--log-file", log});
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = Lines(log);
    EXPECT_GE(Find(lines, "[Scene] GameLoader : GameScene"), 0);
    // The requested scene must be the first one bound, not one reached by way of the default
    // loading scene.
    EXPECT_LT(Find(lines, "[Scene] GameLoader : PPLoading"), 0);
    EXPECT_LT(Find(lines, "没有找到"), 0);
    EXPECT_LT(Find(lines, "附加场景失败"), 0);
}

TEST_F(E2EBoot, CommandLineErrorsHelpAndSettings) {
    Result bad = Run({"--no-such-option"});
    EXPECT_EQ(bad.code, 2);
    // The message has to name the option that was not understood.
    EXPECT_NE(bad.err.find("--no-such-option"), std::string::npos);
    EXPECT_EQ(Run({"--frames", "many"}).code, 2);
    EXPECT_EQ(Run({"--frames"}).code, 2);
    EXPECT_EQ(Run({"--fixed-dt", "0"}).code, 2);
    // The limit must be a number above zero; zero, a negative, a word and an empty text are each
    // refused.
    for (const char* limit : {"0", "-1", "soon", ""}) EXPECT_EQ(Run({"--wall-limit", limit}).code, 2) << limit;
    EXPECT_EQ(Run({"--until-log", ""}).code, 2);
    // An unknown scene name counts as a command line error.
    EXPECT_EQ(Run({"--headless", "--scene", "NoSuchScene", "--data-dir", dir / "data"}).code, 2);

    Result help = Run({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* opt : {"--help", "--headless", "--scene", "--frames", "--fixed-dt", "--data-dir",
                            "--print-settings", "--log-file", "--assets-dir", "--frame-stats", "--until-log",
                            "--wall-limit"})
        EXPECT_NE(help.out.find(opt), std::string::npos) << opt;

    Result settings = Run({"--print-settings", "--data-dir", dir / "data"});
    EXPECT_EQ(settings.code, 0);
    // The whole stream is compared, so this option may print nothing else on stdout.
    EXPECT_EQ(settings.out, "{}\n");
}

// A test run ends on the lines it waits on (all of them, wherever they were logged from the
// start on), and fails (exit 3) when it ends without them or on its wall-clock cap.
TEST_F(E2EBoot, UntilLogAndWallLimitEndTheRun) {
    const std::vector<std::string> base = {"--headless", "--scene", "StartScene", "--data-dir", dir / "data"};
    // Puts the shared options in front of the extra ones.
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), base.begin(), base.end());
        return Run(extra);
    };
    // Logged before the first frame and in it: the run ends after that frame, whatever the cap.
    Result seen = with({"--until-log", "[Scene] GameLoader : StartScene", "--until-log", "Display: headless",
                        "--frames", "100000"});
    EXPECT_EQ(seen.code, 0) << seen.err;
    EXPECT_NE(seen.err.find("every --until-log text was logged by frame 1 ("), std::string::npos) << seen.err;

    Result missing = with({"--until-log", "Display: headless", "--until-log", "no such line", "--frames", "20"});
    EXPECT_EQ(missing.code, 3) << missing.err;
    EXPECT_NE(missing.err.find("the run ended at frame 20 (game time "), std::string::npos) << missing.err;
    // Only the missing text is listed; the display line was logged and must not be reported.
    EXPECT_NE(missing.err.find("before these were logged: \"no such line\"\n"), std::string::npos) << missing.err;

    // No frame cap: only the wall limit ends it.
    Result capped = with({"--wall-limit", "0.5", "--until-log", "no such line"});
    EXPECT_EQ(capped.code, 3) << capped.err;
    EXPECT_NE(capped.err.find("wall limit of 0.500 s reached at frame "), std::string::npos) << capped.err;
    // Reaching the wall limit is a failure even when no text was being waited for.
    Result cappedAlone = with({"--wall-limit", "0.5"});
    EXPECT_EQ(cappedAlone.code, 3) << cappedAlone.err;
}

// --frame-stats prints frames and the update, draw and whole-frame spread on stdout at exit, and
// the same lines into the log file; without it, nothing of the kind.
TEST_F(E2EBoot, FrameStatsOptionPrintsTheSpreadAtExit) {
    const std::string log = dir / "stats.log";
    Result r = Run({"--headless", "--scene", "PlayScene", "--frames", "12", "--frame-stats", "--data-dir",
                    dir / "data", "--log-file", log});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("frame-stats: frames 12\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("frame-stats"), std::string::npos) << "printed once, on stdout";
    const auto logLines = Lines(log);
    for (const char* phase : {"update", "draw", "frame"}) {
        const size_t at = r.out.find(std::string("frame-stats: ") + phase + " ");
        ASSERT_NE(at, std::string::npos) << phase << "\n" << r.out;
        double median = -1, p99 = -1, worst = -1;
        long long worstFrame = -1;
        // Cut at the line end, so that the same text can be searched for in the log further down.
        const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        // Parsing starts at the word median, which skips the part that differs between phases. All
        // four values must be read, otherwise the -1 defaults would be compared.
        ASSERT_EQ(std::sscanf(line.c_str() + line.find("median"), "median %lf ms, p99 %lf ms, worst %lf ms (frame %lld)",
                              &median, &p99, &worst, &worstFrame),
                  4)
            << line;
        EXPECT_GE(median, 0) << line;
        EXPECT_LE(median, p99) << line;
        EXPECT_LE(p99, worst) << line;
        // A wide sanity bound of one minute, given in milliseconds, not a speed requirement.
        EXPECT_LT(worst, 60000) << line;
        // Frames are numbered from 1, so with 12 frames the worst one lies between 1 and 12.
        EXPECT_GE(worstFrame, 1) << line;
        EXPECT_LE(worstFrame, 12) << line;
        // Drawing is left out because a headless run may spend no measurable time on it.
        if (std::string(phase) != "draw") {
            EXPECT_GT(worst, 0) << "loading a scene takes time: " << line;
        }
        EXPECT_GE(Find(logLines, line), 0) << "not in the log: " << line;
    }

    // The same scene without the option, to show that the lines come from the option alone.
    Result plain = Run({"--headless", "--scene", "PlayScene", "--frames", "3", "--data-dir", dir / "data"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.out.find("frame-stats"), std::string::npos);
    EXPECT_EQ(plain.err.find("frame-stats"), std::string::npos);
}

}  // namespace
