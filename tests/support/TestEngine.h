#pragma once
// Test harness over the engine core (#include "support/TestEngine.h"): a captured quiet log, a temporary data folder with the
// settings store opened in it, a fake UTC clock and a full engine reset at the end.
//
//   TEST(Foo, Bar) {
//       testsupport::TestEngine eng;          // fresh engine, log captured
//       auto* go = engine::GameObject::Create("X");
//       eng.Step(30);                     // 30 frames of 1/60 s (the first frame advances no time)
//       EXPECT_FALSE(eng.log().contains("Exception"));
//   }
// The destructor runs Engine::Shutdown, which unwinds every task still running: stop tasks whose
// frames point at a test's locals before the test body returns.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace testsupport {

// Collects every log line while alive; by default keeps stderr quiet.
class LogCapture {
public:
    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    std::vector<std::string> texts() const;
    std::vector<std::string> errors() const;  // texts of Error lines
    // Lines containing `text` (any level / at `level`).
    bool contains(const std::string& text) const;
    int count(const std::string& text) const;
    int count(const std::string& text, engine::LogLevel level) const;
    void clear();
    // All lines, one per line, for failure messages.
    std::string dump() const;

private:
    struct Store {
        mutable std::mutex m;
        std::vector<Line> lines;
    };
    std::shared_ptr<Store> store_;
    int id_;
    bool wasQuiet_;
};

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes `data` to path()/relative (creating folders); returns the full path.
    std::string Write(const std::string& relative, const std::string& data) const;
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

class TestEngine {
public:
    struct Options {
        bool openSettings = true;
        // Extra asset roots searched before the project's own (test content).
        std::vector<std::string> extraAssetRoots;
        // Replace the asset roots entirely (when not empty).
        std::vector<std::string> assetRoots;
        // The fake clock's start: 2024-01-01 00:00:00 UTC by default.
        engine::Clock::TimePoint clockStart = engine::Clock::TimePoint(std::chrono::seconds(1704067200));
    };
    TestEngine();
    explicit TestEngine(Options options);
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    // Runs `frames` engine frames of `dt` seconds each.
    void Step(int frames = 1, double dt = 1.0 / 60.0);
    // Runs frames of `dt` until `predicate` holds or `maxFrames` ran; true if it held.
    template <class P>
    bool StepUntil(P predicate, int maxFrames = 600, double dt = 1.0 / 60.0) {
        for (int i = 0; i < maxFrames; ++i) {
            if (predicate()) return true;
            Step(1, dt);
        }
        return predicate();
    }

    LogCapture& log() { return log_; }
    const TempDir& dir() const { return dir_; }
    const std::string& dataDir() const { return dir_.path(); }
    engine::FakeClock& clock() { return *clock_; }

private:
    LogCapture log_;
    TempDir dir_;
    std::vector<std::string> savedRoots_;
    std::unique_ptr<engine::FakeClock> clock_;
};

// Runs the register calls of the top layers this test executable links (each runs those of the
// layers below it first; all are idempotent). Generated per executable by cmake/Layers.cmake;
// TestMain and every TestEngine call it.
void RegisterLinkedLayers();

// Folder of the project's sources / generated content / built binaries.
std::string SourceDir();
std::string GenDir();
std::string BinDir();

}  // namespace testsupport
