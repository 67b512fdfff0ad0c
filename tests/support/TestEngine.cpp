/*
 * Gives a test an engine in a known state and puts changed global settings back afterwards. Log
 * lines flow from a listener into a mutex-guarded store, and the queries work on a snapshot of it.
 * A TestEngine starts its log capture and creates its temporary folder before its constructor body
 * resets the engine, so messages from that reset are captured too. Frames advance only when the
 * test steps them.
 */
#include "support/TestEngine.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Settings.h"

namespace fs = std::filesystem;

namespace testsupport {

LogCapture::LogCapture(bool quiet) : store_(std::make_shared<Store>()), wasQuiet_(engine::Log::quiet()) {
    if (quiet) engine::Log::SetQuiet(true);
    // The listener holds its own reference to the store, not `this`, so the store lives as long as
    // the listener does.
    auto store = store_;
    id_ = engine::Log::AddListener(engine::Owner::Process(), [store](engine::LogLevel level, const std::string& text) {
        std::lock_guard<std::mutex> lock(store->m);
        store->lines.push_back({level, text});
    });
}

LogCapture::~LogCapture() {
    engine::Log::RemoveListener(id_);
    engine::Log::SetQuiet(wasQuiet_);
}

// Returns a copy made under the lock, so callers can loop over it while other threads go on
// logging.
std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(store_->m);
    return store_->lines;
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    for (auto& l : lines()) out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::errors() const {
    std::vector<std::string> out;
    for (auto& l : lines())
        if (l.level == engine::LogLevel::Error) out.push_back(l.text);
    return out;
}

bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

// Counts matching lines, not occurrences: a line "a b a" adds 1 for "a". An empty text matches
// each line.
int LogCapture::count(const std::string& text) const {
    int n = 0;
    for (auto& l : lines())
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

int LogCapture::count(const std::string& text, engine::LogLevel level) const {
    int n = 0;
    for (auto& l : lines())
        if (l.level == level && l.text.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(store_->m);
    store_->lines.clear();
}

std::string LogCapture::dump() const {
    std::string out;
    for (auto& l : lines()) out += l.text + "\n";
    return out;
}

TempDir::TempDir() {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/puzzle-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed for " + tmpl);
    path_ = buf.data();
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& data) const {
    std::string full = path_ + "/" + relative;
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << data;
    return full;
}

TestEngine::TestEngine() : TestEngine(Options{}) {}

TestEngine::TestEngine(Options options) {
    engine::Engine::Shutdown();  // whatever an earlier case left behind
    RegisterLinkedLayers();
    savedRoots_ = engine::Application::assetRoots();
    engine::Application::SetPersistentDataPath(dir_.path());
    if (!options.assetRoots.empty()) {
        engine::Application::SetAssetRoots(options.assetRoots);
    } else if (!options.extraAssetRoots.empty()) {
        // Extra roots go in front: extra {A} with saved {B, C} gives {A, B, C}. They are ignored
        // when assetRoots is set.
        auto roots = options.extraAssetRoots;
        roots.insert(roots.end(), savedRoots_.begin(), savedRoots_.end());
        engine::Application::SetAssetRoots(roots);
    }
    clock_ = std::make_unique<engine::FakeClock>(options.clockStart);
    if (options.openSettings) engine::Settings::Open(dir_.path());
}

TestEngine::~TestEngine() {
    // Shutdown comes first because unwinding tasks may still use the fake clock, the folder or the
    // log; those members are destroyed later.
    engine::Engine::Shutdown();
    clock_.reset();
    engine::Clock::ResetLocalOffset();
    engine::Application::SetAssetRoots(savedRoots_);
}

void TestEngine::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) engine::Engine::Step(dt);
}

std::string SourceDir() { return PUZZLE_TEST_SOURCE_DIR; }
std::string GenDir() { return PUZZLE_TEST_GEN_DIR; }
std::string BinDir() { return PUZZLE_TEST_BIN_DIR; }

}  // namespace testsupport
