// The game binary on one data folder: a second start while one plays, and a full disk.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/core/Application.h"
#include "support/GameProcess.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using testsupport::GameRun;
using testsupport::RunGame;

namespace {

// Reads the child's output until `text` shows `times` times (true) or it ends or `cap` passes.
bool WaitFor(int fd, std::string& out, const std::string& text, std::chrono::seconds cap, size_t times = 1) {
    // One deadline covers the whole wait. Each round polls only for the time left, so a child that
    // keeps printing cannot stretch it.
    const auto until = std::chrono::steady_clock::now() + cap;
    char buf[4096];
    // Counts over everything gathered so far, so a text split between two reads is still found and
    // one that has already arrived returns without reading. Callers pass the same string again to
    // carry on from where they were.
    while (testsupport::CountOf(out, text) < times) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = read(fd, buf, sizeof buf);
        // Zero means that the child closed its output, so the text can no longer come.
        if (n <= 0) return false;
        out.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// Looks for files renamed with ".corrupt-" in their name, directly in the folder and not below it.
// The folder must exist, or the iterator throws.
bool AnyAside(const std::string& dir) {
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

// Gives each test a temporary folder of its own and skips it when the game has not been built. The
// data path is only a name here; the fixture does not create it.
class E2EDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engine::FileExists(testsupport::BinDir() + "/puzzle"))
            GTEST_SKIP() << "no game binary (build target puzzle)";
    }
    testsupport::TempDir tmp;
    std::string data = tmp / "data";
};

TEST_F(E2EDataFolder, ASecondGameOnAFolderInUseSaysSoAndAKilledFirstOneReleasesIt) {
    int out = -1;
    const pid_t first = testsupport::SpawnGame({"--headless", "--data-dir", data, "--frames", "0"}, out);
    ASSERT_GT(first, 0);
    std::string firstOut;
    // The first game must be up and hold the folder before the second starts, or the second could
    // win the race for it.
    ASSERT_TRUE(WaitFor(out, firstOut, "GI Init", std::chrono::seconds(60))) << firstOut;

    GameRun second = RunGame({"--headless", "--data-dir", data, "--frames", "30"});
    // Exit code 3 is the refusal, and the message must name the process that holds the folder.
    EXPECT_TRUE(second.exitedWith(3)) << second.output;
    EXPECT_TRUE(second.has("is in use by another running game (process " + std::to_string(first) + ")"))
        << second.output;
    EXPECT_FALSE(second.has("GI Init")) << "the second one never plays";
    // A single newline: the refusal is the only line printed.
    EXPECT_EQ(testsupport::CountOf(second.output, "\n"), 1u) << second.output;

    // A crash (no clean exit) leaves the lock file behind but not the lock.
    kill(first, SIGKILL);
    int status = 0;
    // Waits until the killed process is really gone; only then is its lock sure to be released for
    // the third run.
    waitpid(first, &status, 0);
    close(out);
    EXPECT_TRUE(fs::exists(data + "/puzzle.lock"));
    GameRun third = RunGame({"--headless", "--data-dir", data, "--frames", "30"});
    EXPECT_TRUE(third.exitedWith(0)) << third.output;
    EXPECT_TRUE(third.has("GI Init")) << third.output;

    // Another folder is another game: both run.
    GameRun other = RunGame({"--headless", "--data-dir", tmp / "other", "--frames", "30"});
    EXPECT_TRUE(other.exitedWith(0)) << other.output;
}

// A small file system of its own, filled up while the store sits on it.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& at) : at_(at) {
        fs::create_directories(at_);
        // Two megabytes leave room for the store and still fill up quickly.
        mounted_ = mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=2m") == 0;
        // errno is read right after the mount, before another call can change it.
        error_ = mounted_ ? 0 : errno;
    }
    ~SmallDisk() {
        // A detached unmount works even if some process still has a file open there. A test's disk
        // is a local, so it goes before the fixture removes the temporary folder that it is
        // mounted in.
        if (mounted_) umount2(at_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same place twice.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    int error() const { return error_; }
    // Writes blocks of 4096 bytes until a write fails, at most 512 of them on a disk of 2 MB. The
    // file stays and holds the space until Free removes it. If it cannot be opened, the loop does
    // not run.
    void Fill() {
        const int fd = ::open((at_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        if (fd >= 0) ::close(fd);
    }
    void Free() { fs::remove(at_ + "/filler"); }

private:
    std::string at_;
    bool mounted_ = false;
    int error_ = 0;
};

TEST_F(E2EDataFolder, AFullDiskKeepsTheStoreAndTellsThePlayerOnce) {
    SmallDisk disk(tmp / "disk");
    // Mounting needs root (CI runs as root, so there it must work); elsewhere the unit tests'
    // file size limit stands in for a full disk.
    if (!disk.mounted()) {
        if (geteuid() == 0) FAIL() << "root cannot mount a tmpfs: " << std::strerror(disk.error());
        GTEST_SKIP() << "cannot mount a tmpfs here (not root)";
    }
    // The store sits in a subfolder, so the filler file lies beside it and not among its files.
    const std::string d = tmp / "disk/data";
    GameRun run1 = RunGame({"--headless", "--data-dir", d, "--frames", "60"});
    ASSERT_TRUE(run1.exitedWith(0)) << run1.output;
    GameRun print1 = RunGame({"--print-settings", "--data-dir", d});
    // The first start is counted as 1. Printing the settings must not count as a start, or the
    // total at the end would be off.
    ASSERT_EQ(testsupport::SettingOf(print1.output, "KOV_open_times"), "1") << print1.output;

    disk.Fill();
    // Long enough in game time for several retries; the notice comes once all the same.
    GameRun full = RunGame({"--headless", "--data-dir", d, "--frames", "900"});
    // A full disk is no reason to fail: the run must still end normally.
    EXPECT_TRUE(full.exitedWith(0)) << full.output;
    EXPECT_TRUE(full.has("progress cannot be saved (storage is full)")) << full.output;
    EXPECT_EQ(testsupport::CountOf(full.output, "Shown to the player: Progress cannot be saved: storage is full"), 1u)
        << full.output;
    EXPECT_TRUE(full.has("GI Init")) << "the game plays on";
    EXPECT_TRUE(full.has("a transaction was not stored")) << "a commit that must be on disk is refused";
    EXPECT_FALSE(AnyAside(d)) << "a full disk is not a damaged store";

    // With space back, the next run must save again without anything being repaired by hand.
    disk.Free();
    GameRun after = RunGame({"--headless", "--data-dir", d, "--frames", "60"});
    EXPECT_TRUE(after.exitedWith(0)) << after.output;
    EXPECT_FALSE(after.has("cannot be saved")) << after.output;
    GameRun print2 = RunGame({"--print-settings", "--data-dir", d});
    // The same player: what the first run stored is all there, and this start counted.
    EXPECT_EQ(testsupport::SettingOf(print2.output, "KOV_open_times"), "2") << print2.output;
    // Compares how many "Max" entries there are, so progress records lost on the full disk would
    // show even if the start counter were right.
    EXPECT_EQ(testsupport::CountOf(print2.output, "\"Max"), testsupport::CountOf(print1.output, "\"Max"));
}

// Gives -1 when the setting is missing, which keeps it apart from a stored 0.
int MaxOf(const std::string& settings) {
    return std::atoi(testsupport::SettingOf(settings, "Max0").value_or("-1").c_str());
}

TEST_F(E2EDataFolder, PiecesPlacedWhileTheDiskIsFullAreSavedOnceSpaceIsFree) {
    SmallDisk disk(tmp / "disk");
    if (!disk.mounted()) {
        if (geteuid() == 0) FAIL() << "root cannot mount a tmpfs: " << std::strerror(disk.error());
        GTEST_SKIP() << "cannot mount a tmpfs here (not root)";
    }
    const std::string d = tmp / "disk/data";
    // What the store holds now, read by a second process while the game plays.
    auto stored = [&] {
        // Only prints the settings, so unlike a second game it is expected to work while the first
        // one holds the folder.
        return RunGame({"--print-settings", "--data-dir", d}).output;
    };
    int out = -1;
    // 30000 frames of 1/60 s make 500 s of game time, so that the game is still playing through
    // all the steps below.
    const pid_t game = testsupport::SpawnGame({"--data-dir", d, "--headless", "--fixed-dt", "0.0166667", "--scene",
                                               "StartScene", "--autoplay", "--frames", "30000"},
                                              out);
    ASSERT_GT(game, 0);
    std::string log;
    const std::string homeDrop = "autoplay: drop a piece on its home";
    std::string atFull, afterDrops, afterFree;
    // The steps record their result in ok instead of asserting, so the game is killed, reaped and
    // its pipe closed whichever step fails. The first drop comes before the disk fills, so there
    // is already play under way.
    bool ok = WaitFor(out, log, homeDrop, std::chrono::seconds(120));
    if (ok) {
        disk.Fill();
        ok = WaitFor(out, log, "progress cannot be saved (storage is full)", std::chrono::seconds(120));
        // Taken once the game has noticed the full disk; this is the state that the later drops
        // must not change.
        atFull = stored();
    }
    if (ok) {
        // Asks for three drops beyond those already in the log: with 2 read so far, it waits for
        // the fifth.
        ok = WaitFor(out, log, homeDrop, std::chrono::seconds(120), testsupport::CountOf(log, homeDrop) + 3);
        // Read before space is freed, or a retry could save the drops and spoil the comparison.
        afterDrops = stored();
        disk.Free();
    }
    // This message means that a retry got through, so the pieces held in memory have reached the
    // file.
    if (ok) ok = WaitFor(out, log, "Settings: the store works again; ", std::chrono::seconds(120));
    // Stopped at once, so what the file holds is what the retry saved (little played since).
    kill(game, SIGKILL);
    int status = 0;
    waitpid(game, &status, 0);
    close(out);
    // Read after the kill, so only what is in the file counts, not what the game still had in
    // memory.
    if (ok) afterFree = stored();
    ASSERT_TRUE(ok) << log;
    EXPECT_EQ(testsupport::CountOf(log, "Shown to the player: Progress cannot be saved"), 1u) << log;
    // Without a stored value both sides could be -1, and the comparisons below would say nothing.
    ASSERT_GE(MaxOf(atFull), 0) << atFull;
    EXPECT_EQ(afterDrops, atFull) << "the disk was full: nothing of those drops reached the file";
    // The pieces dropped home on the full disk were kept in memory and are in the file now: the
    // first picture's best progress moved on.
    EXPECT_GT(MaxOf(afterFree), MaxOf(afterDrops)) << testsupport::SettingOf(afterDrops, "image0").value_or("") << " -> " << testsupport::SettingOf(afterFree, "image0").value_or("") << "\n" << log;
    EXPECT_FALSE(AnyAside(d));
}

TEST_F(E2EDataFolder, AReadOnlyFolderPlaysOnFromTheStoreAndStillAllowsOneGame) {
    SmallDisk disk(tmp / "disk");
    if (!disk.mounted()) {
        if (geteuid() == 0) FAIL() << "root cannot mount a tmpfs: " << std::strerror(disk.error());
        GTEST_SKIP() << "cannot mount a tmpfs here (not root)";
    }
    const std::string d = tmp / "disk/data";
    // A run on the writable disk creates the store that the read-only runs then load.
    GameRun run1 = RunGame({"--headless", "--data-dir", d, "--frames", "60"});
    ASSERT_TRUE(run1.exitedWith(0)) << run1.output;
    // Remounting changes the access but keeps the files, so the store is still there to be read.
    ASSERT_EQ(mount("tmpfs", (tmp / "disk").c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=2m"), 0)
        << std::strerror(errno);

    int out = -1;
    const pid_t first = testsupport::SpawnGame({"--headless", "--data-dir", d, "--frames", "0"}, out);
    ASSERT_GT(first, 0);
    std::string firstOut;
    // The result is kept and checked only after the first game has been killed, so a failure
    // leaves no game running.
    const bool told = WaitFor(out, firstOut, "Shown to the player: Progress cannot be saved: the data folder cannot be written",
                              std::chrono::seconds(60));
    // Started while the first game lives: the folder must be refused to a second one even though
    // nothing can be written in it.
    GameRun second = RunGame({"--headless", "--data-dir", d, "--frames", "30"});
    kill(first, SIGKILL);
    int status = 0;
    waitpid(first, &status, 0);
    close(out);
    EXPECT_TRUE(told) << firstOut;
    EXPECT_TRUE(second.exitedWith(3)) << second.output;
    EXPECT_FALSE(AnyAside(d));

    mount("tmpfs", (tmp / "disk").c_str(), "tmpfs", MS_REMOUNT, "size=2m");
    GameRun print = RunGame({"--print-settings", "--data-dir", d});
    // Still 1, from the writable run: the start on the read-only folder was never stored, and the
    // refused one did not count either.
    EXPECT_EQ(testsupport::SettingOf(print.output, "KOV_open_times"), "1") << print.output;
}

}  // namespace
