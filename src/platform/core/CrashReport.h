#pragma once
// Crash and hang reports, written into <data folder>/crash-reports.
//
// CrashHandler::Install catches SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL and uncaught exceptions
// (std::terminate) and writes one report per crash: build id, version, commit, the stack frames,
// and the last 200 log lines with secrets masked (kept as they are logged, masked then, in
// buffers set aside at install). The signal path only uses async-signal-safe calls (write(2),
// rename(2), backtrace into a fixed array, on its own signal stack), then the signal takes the
// process down as it would have. A Watchdog writes a hang report when a frame stalls.
//
// Each start and each crash is noted in crash-reports/runs; three runs in a row that crashed
// within a minute of their start make the next start a safe mode (Application::safeMode).
// Reports wait as crash-*.txt / hang-*.txt until sent (CrashReportSender), then move to sent/.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

// A log line fit for a report: values of secret-bearing fields ("email", "paypalAccount",
// "deviceId", "idfa", "key", "token", ... in JSON or name=value form), mail addresses and the
// registered secrets are cut to their first character + "***" (the log's own masking rule).
std::string MaskSecrets(std::string_view line);
// A value never to appear in a report (the wire key, the device's identifiers). Short values
// (under 6 characters) are not registered: masking them would eat ordinary words.
void AddReportSecret(const std::string& value);

class CrashHandler {
public:
    // Installs the handlers for the process and notes the start. Later calls only move the folder.
    static void Install(const std::string& dataDir);
    static bool installed();
    // The folder reports are written into ("" before Install).
    static std::string reportDir();
    // Notes a clean exit (a run that ends so does not count toward safe mode).
    static void NoteCleanExit();
    // Decided at Install from the runs before this one.
    static bool safeModeAtStart();
    // Seconds since Install.
    static double uptime();

    // Writes a report the way a crash would, without crashing: kind "hang" (the frames given,
    // those of a stalled thread) or any other kind for tests. Returns the file written, "" when
    // none could be.
    static std::string WriteReport(const std::string& kind, const std::string& detail,
                                   const std::vector<std::string>& frames);
    // Frames of the calling thread, symbolised as far as the program's symbols allow.
    static std::vector<std::string> CurrentFrames(int skip = 0);

    // Reports waiting to be sent, oldest first (full paths).
    static std::vector<std::string> PendingReports();
    // Moves a sent report to sent/.
    static bool MarkSent(const std::string& report);

    // The safe-mode rule over the lines of crash-reports/runs (tests): true when the last three
    // runs each crashed within `withinSeconds` of their start.
    static bool SafeModeFromRuns(const std::string& runsText, double withinSeconds = 60);
};

// Writes a hang report when the owning loop has not beaten for `stallSeconds`: the frames are
// those of the thread that constructed it (the stalled one), caught by a signal sent to it. One
// report per stall; beating again re-arms it. The thread lives as long as this object.
class Watchdog {
public:
    explicit Watchdog(double stallSeconds = 6.0);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void Beat();
    int hangsReported() const { return hangs_.load(); }
    // The last hang report written ("" when none).
    std::string lastReport() const;

private:
    void Run();

    using Clock = std::chrono::steady_clock;
    const std::chrono::nanoseconds stall_;
    std::atomic<int64_t> lastBeat_;  // Clock ticks
    std::atomic<int> hangs_{0};
    mutable std::mutex m_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::string lastReport_;
    unsigned long watched_ = 0;  // pthread_t of the watched thread
    std::thread thread_;
};

enum class CrashReportChoice { Ask, Send, Keep };
// The start's offer to send `count` waiting reports: Send and Keep decide at once; Ask shows a
// message box (Send / Not now) when `canAsk`, else keeps them and logs how to send them.
bool OfferToSendCrashReports(size_t count, CrashReportChoice choice, bool canAsk);

// Sends waiting reports to `url` (POST, text/plain) on a thread of its own; each sent report
// moves to sent/, one that fails stays for the next start. The destructor waits for the thread
// (bounded by the request time-outs).
class CrashReportSender {
public:
    CrashReportSender(std::vector<std::string> reports, std::string url);
    ~CrashReportSender();
    CrashReportSender(const CrashReportSender&) = delete;
    CrashReportSender& operator=(const CrashReportSender&) = delete;
    // Blocks until every report was tried; the number sent.
    int Wait();

private:
    std::thread thread_;
    std::atomic<int> sent_{0};
    bool joined_ = false;
};

}  // namespace engine
