/*
 * Builds each log line once, writes it under one mutex to stderr and the log file, then hands the
 * bare text to the listeners after the mutex is released. The listener list is never changed in
 * place: adding, removing and pruning each publish a new copy, so a Write in progress keeps
 * walking the snapshot it took. The shared state is created on first use, so logging needs no
 * setup call.
 */
#include "platform/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace {
struct LogState {
    std::mutex m;
    FILE* file = nullptr;
    bool verbose = false;
    bool quiet = false;
    int nextId = 0;
    struct Entry {
        int id;
        Log::Listener fn;
        Owner owner;
    };
    using List = std::vector<Entry>;
    // Replaced as a whole under m and never null, so a holder of an older list can read it without
    // the lock.
    std::shared_ptr<const List> listeners = std::make_shared<List>();
};
LogState& TheLog() {
    static LogState* s = new LogState;  // usable from destructors that run at exit
    return *s;
}

const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "Info";
        case LogLevel::Warning: return "Warning";
        case LogLevel::Error: return "Error";
        case LogLevel::Debug: return "Debug";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "Info";
}

std::string Stamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The part within the second: 1700000000123 ms since the epoch leaves 123, printed as .123.
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::Debug(std::string_view text) { Write(LogLevel::Debug, text); }

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = TheLog();
    std::string line = std::string("[") + LevelName(level) + "] ";
    line.append(text);
    line.push_back('\n');
    std::shared_ptr<const LogState::List> listeners;
    {
        std::lock_guard<std::mutex> lock(s.m);
        // Quiet wins over verbose here; neither one affects the file below.
        if (!s.quiet && (level != LogLevel::Debug || s.verbose)) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
        }
        if (s.file) {
            std::string stamped = Stamp() + " " + line;
            std::fwrite(stamped.data(), 1, stamped.size(), s.file);
            // Flushed per line so that lines already logged are not lost in the buffer if the
            // process crashes.
            std::fflush(s.file);
        }
        listeners = s.listeners;
    }
    if (listeners->empty()) return;
    std::string bare(text);
    bool dead = false;
    for (auto& entry : *listeners) {
        // Pin first, then test: a token pinned here cannot die before its listener returns. The
        // pin alone can't decide, since the process owner is alive but pins nothing.
        auto pin = entry.owner.pin();
        if (!entry.owner.alive()) {
            dead = true;
            continue;
        }
        try {
            entry.fn(level, bare);
        } catch (...) {
            // A failing listener must not take the caller down with it.
        }
    }
    if (dead) {
        std::lock_guard<std::mutex> lock(s.m);
        // Starts from the current list, not the snapshot, so listeners added or removed while the
        // callbacks ran stay added or removed.
        auto next = std::make_shared<LogState::List>(*s.listeners);
        std::erase_if(*next, [](auto& e) { return !e.owner.alive(); });
        s.listeners = std::move(next);
    }
}

bool Log::SetFile(const std::string& path) {
    auto& s = TheLog();
    std::lock_guard<std::mutex> lock(s.m);
    // The old file is closed before the new one is tried, so a failed open returns false and
    // leaves no log file at all.
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "ab");
    return s.file != nullptr;
}

void Log::SetVerbose(bool on) {
    std::lock_guard<std::mutex> lock(TheLog().m);
    TheLog().verbose = on;
}

void Log::SetQuiet(bool on) {
    std::lock_guard<std::mutex> lock(TheLog().m);
    TheLog().quiet = on;
}

bool Log::quiet() {
    std::lock_guard<std::mutex> lock(TheLog().m);
    return TheLog().quiet;
}

bool Log::verbose() {
    std::lock_guard<std::mutex> lock(TheLog().m);
    return TheLog().verbose;
}

int Log::AddListener(Owner owner, Listener listener) {
    auto& s = TheLog();
    std::lock_guard<std::mutex> lock(s.m);
    auto next = std::make_shared<LogState::List>(*s.listeners);
    int id = ++s.nextId;
    next->push_back({id, std::move(listener), std::move(owner)});
    s.listeners = std::move(next);
    return id;
}

void Log::RemoveListener(int id) {
    auto& s = TheLog();
    std::lock_guard<std::mutex> lock(s.m);
    auto next = std::make_shared<LogState::List>(*s.listeners);
    // An unknown id matches nothing, so removing twice is harmless.
    std::erase_if(*next, [id](auto& e) { return e.id == id; });
    s.listeners = std::move(next);
}

}  // namespace engine
