#pragma once
// Engine log: info, warning, error lines to stderr and to an optional log file.
// Safe to call from any thread; each line is written whole. stderr lines read "[Info] text";
// file lines carry a UTC time stamp. Listeners get the bare text, outside the log's lock (they
// may log themselves) and on the calling thread.
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Owner.h"

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Debug = 3 };

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    // Debug lines go to the file only (and to stderr when verbose is on).
    static void Debug(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Opens (appends to) the log file; an empty path closes it.
    static bool SetFile(const std::string& path);
    static void SetVerbose(bool on);
    static void SetQuiet(bool on);  // no stderr output (tests); the file and listeners still get lines
    static bool quiet();
    static bool verbose();

    // Listeners see every line (tests capture the log this way). Returns an id for RemoveListener.
    // A line being written on another thread may still reach a listener just after its removal,
    // so a listener's captures must stay valid (share them). Lines come from any thread, so the
    // owner is a token (or the process): a listener whose owner is gone is dropped unrun, and the
    // owner is pinned while its listener runs.
    using Listener = std::function<void(LogLevel, const std::string&)>;
    static int AddListener(Owner owner, Listener listener);
    static void RemoveListener(int id);
};

}  // namespace engine
