/*
 * Leaves a text report in the data folder when the game crashes or stalls, and judges from earlier
 * runs whether to start in safe mode. Install sets up one shared state, the signal and terminate
 * handlers, and a log listener that fills a ring of masked lines. Crashes go through
 * WriteSignalReport, which works in fixed buffers; stalls go from the Watchdog thread through
 * WriteReport, which may allocate. PendingReports lists what waits, and CrashReportSender posts it
 * and moves it to "sent". Before Install, WriteReport writes nothing.
 */
#include "platform/core/CrashReport.h"

#include <SDL.h>
#include <curl/curl.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <typeinfo>

#include <cxxabi.h>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Both report writers spell out "last 200 lines" in their text, so change those strings along with
// this number.
constexpr int kLogLines = 200;
// In bytes. Line lengths are kept as uint16_t, so the width must stay below 65536.
constexpr size_t kLineWidth = 400;
constexpr int kMaxFrames = 128;

// Everything the signal path touches, allocated once at install and never freed.
struct CrashState {
    char dir[1024] = {};
    char header[2048] = {};  // the version, commit and build id lines
    size_t headerLen = 0;
    // Stays open in append mode, so the signal path can add its "crash" line without opening
    // anything.
    int runsFd = -1;
    int64_t startUnix = 0;
    timespec startMono{};
    bool safeMode = false;
    // Whoever turns this from false to true writes the crash report. Others wait for `written`
    // instead, so at most one crash report comes from the handlers in a process.
    std::atomic<bool> reported{false};
    std::atomic<bool> written{false};  // the report is on disk
    void* frames[kMaxFrames] = {};
    // The log ring: lines are masked as they are logged; the signal path reads it without a lock
    // (a line being written may come out torn), every other reader takes `ringBusy`.
    char ring[kLogLines][kLineWidth] = {};
    uint16_t ringLen[kLogLines] = {};
    std::atomic<uint32_t> ringNext{0};
    std::atomic_flag ringBusy = ATOMIC_FLAG_INIT;
    // The stalled thread's frames, caught by the watchdog's signal.
    void* hangFrames[kMaxFrames] = {};
    // -1 means the stalled thread has not answered yet. The count is stored after the frames, so a
    // reader that sees it may read them.
    std::atomic<int> hangCount{-1};
};
// Set once by the first Install and never freed. The handlers read it without the mutex, since a
// signal may arrive while its own thread holds that lock.
CrashState* g_state = nullptr;
std::mutex g_installMutex;
std::terminate_handler g_previousTerminate = nullptr;

// Exact values to hide wherever they turn up in a line, filled by AddReportSecret and applied by
// MaskSecrets.
struct Secrets {
    std::mutex m;
    std::vector<std::string> values;
};
Secrets& TheSecrets() {
    static Secrets* s = new Secrets;
    return *s;
}

// --- async-signal-safe text ------------------------------------------------------------------

struct Buf {
    char* p;
    size_t cap;
    size_t len = 0;
    void Add(const char* s, size_t n) {
        // Text that does not fit is cut to the room left, so `len` never passes `cap`. No closing
        // zero is written; users go by `len`.
        if (n > cap - len) n = cap - len;
        std::memcpy(p + len, s, n);
        len += n;
    }
    void Add(const char* s) { Add(s, std::strlen(s)); }
    void Num(int64_t v) {
        // Digits are filled in from the end: -42 puts '2', then '4', then '-'. The value is
        // negated as unsigned because the lowest int64_t has no positive counterpart.
        char t[24];
        size_t i = sizeof t;
        const bool neg = v < 0;
        uint64_t u = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        do {
            t[--i] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u && i > 1);
        if (neg) t[--i] = '-';
        Add(t + i, sizeof t - i);
    }
    void Hex(uint64_t v) {
        // Room for "0x" and 16 digits, enough for any 64-bit value; 255 gives "0xff".
        char t[18];
        size_t i = sizeof t;
        do {
            t[--i] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v && i > 2);
        t[--i] = 'x';
        t[--i] = '0';
        Add(t + i, sizeof t - i);
    }
};

// Continues after a partial write or an interruption. Any other failure drops the rest silently,
// as callers on the signal path could do nothing about it.
void WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGABRT: return "SIGABRT";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        default: return "signal";
    }
}

double SecondsSince(const timespec& a, const timespec& b) {
    // The nanosecond part may be negative and still come out right: from 1.9 s to 3.1 s is 2 - 0.8
    // = 1.2.
    return static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) / 1e9;
}

// "<dir>/<prefix>-<unix>-<pid>.txt" into `out` (and the ".part" name it is written under first).
void ReportNames(const CrashState& s, const char* prefix, int64_t now, char* out, char* part, size_t cap) {
    // Six bytes are held back for ".part" and its zero, so both names fit into buffers of `cap`
    // bytes.
    Buf b{out, cap - 6};
    b.Add(s.dir);
    b.Add("/");
    b.Add(prefix);
    b.Add("-");
    b.Num(now);
    b.Add("-");
    b.Num(getpid());
    b.Add(".txt");
    out[b.len] = 0;
    std::memcpy(part, out, b.len);
    std::memcpy(part + b.len, ".part", 6);
}

void WriteRingLines(const CrashState& s, int fd) {
    // Pairs with the release store in RingAppend: lines below this number were complete when it
    // was published.
    const uint32_t next = s.ringNext.load(std::memory_order_acquire);
    // Oldest line first. After 250 lines this starts at 50 and visits slots 50 to 199, then 0 to
    // 49.
    const uint32_t first = next > kLogLines ? next - kLogLines : 0;
    for (uint32_t i = first; i < next; ++i) {
        const uint32_t slot = i % kLogLines;
        // The length is read without a lock, so it is limited again before it is used to read the
        // slot.
        const size_t n = std::min<size_t>(s.ringLen[slot], kLineWidth);
        WriteAll(fd, s.ring[slot], n);
        WriteAll(fd, "\n", 1);
    }
}

// The signal path's report: a fixed set of calls that are safe inside a signal handler.
void WriteSignalReport(CrashState& s, const char* kind, const char* detail, int sig, const void* addr, int from,
                       int count) {
    timespec wall{}, mono{};
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    char path[1200], part[1200];
    ReportNames(s, "crash", wall.tv_sec, path, part, sizeof path);
    // Readable by the owner only. Until the final rename the name ends in ".part", which
    // PendingReports does not pick up, so a half-written report is not sent.
    const int fd = ::open(part, O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    const int64_t uptimeMs = static_cast<int64_t>(SecondsSince(s.startMono, mono) * 1000);
    char text[4096];
    Buf b{text, sizeof text};
    b.Add("puzzle crash report\nkind: ");
    b.Add(kind);
    b.Add("\n");
    if (sig) {
        b.Add("signal: ");
        b.Add(SignalName(sig));
        b.Add(" (");
        b.Num(sig);
        b.Add(")\n");
        if (sig == SIGSEGV || sig == SIGBUS) {
            b.Add("address: ");
            b.Hex(reinterpret_cast<uintptr_t>(addr));
            b.Add("\n");
        }
    }
    if (detail && *detail) {
        b.Add("detail: ");
        b.Add(detail);
        b.Add("\n");
    }
    // Install prepared these lines, since building them here would need to allocate.
    b.Add(s.header, s.headerLen);
    b.Add("time: ");
    b.Num(wall.tv_sec);
    b.Add("\nuptime ms: ");
    b.Num(uptimeMs);
    b.Add("\npid: ");
    b.Num(getpid());
    b.Add(s.safeMode ? "\nsafe mode: yes\nframes:\n" : "\nsafe mode: no\nframes:\n");
    if (fd >= 0) {
        WriteAll(fd, text, b.len);
        // Writes straight to the descriptor; backtrace_symbols would call malloc, which may be
        // locked or broken at this moment.
        if (count > from) backtrace_symbols_fd(s.frames + from, count - from, fd);
        static const char kLog[] = "log (last 200 lines, secrets masked):\n";
        WriteAll(fd, kLog, sizeof kLog - 1);
        WriteRingLines(s, fd);
        WriteAll(fd, "end\n", 4);
        ::fsync(fd);
        ::close(fd);
        ::rename(part, path);
    }
    // Done even when no report file could be opened, because SafeModeFromRuns counts these lines.
    // An uptime of 12900 ms gives "crash 12".
    if (s.runsFd >= 0) {
        char line[64];
        Buf r{line, sizeof line};
        r.Add("crash ");
        r.Num(uptimeMs / 1000);
        r.Add("\n");
        WriteAll(s.runsFd, line, r.len);
    }
    static const char kSaid[] = "[Error] the game crashed; a report was written into the data folder's crash-reports\n";
    WriteAll(2, kSaid, sizeof kSaid - 1);
}

// The first frame at the interrupted instruction: the handler's own frames and the signal
// trampoline are not the crash.
int FirstCrashFrame(void* ctx, int count, void* const* frames) {
    uintptr_t pc = 0;
#if defined(__x86_64__)
    if (ctx) pc = static_cast<uintptr_t>(static_cast<ucontext_t*>(ctx)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (ctx) pc = static_cast<uintptr_t>(static_cast<ucontext_t*>(ctx)->uc_mcontext.pc);
#else
    (void)ctx;
#endif
    // Looks for the frame whose address is the interrupted instruction. If none matches, or the
    // processor is not one of the two above, the result is 0 and the whole stack is printed.
    for (int i = 0; pc && i < count; ++i)
        if (reinterpret_cast<uintptr_t>(frames[i]) == pc) return i;
    return 0;
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Runs on the thread that received the signal. The first one in writes the report; each then lets
// the default action end the process.
void OnCrashSignal(int sig, siginfo_t* info, void* ctx) {
    const int savedErrno = errno;
    CrashState* s = g_state;
    // After OnTerminate has reported, its abort arrives here as SIGABRT. `reported` is already set
    // and `written` too, so it passes through without a second report.
    if (s && !s->reported.exchange(true)) {
        const int n = backtrace(s->frames, kMaxFrames);
        WriteSignalReport(*s, "signal", nullptr, sig, info ? info->si_addr : nullptr, FirstCrashFrame(ctx, n, s->frames),
                          n);
        s->written.store(true);
    } else if (s) {
        // Another thread is writing its report: the process must not end under it.
        const timespec pause{0, 10 * 1000 * 1000};
        // Waits at most 300 times 10 ms, about 3 s, so a report that gets stuck cannot keep the
        // process alive forever.
        for (int i = 0; i < 300 && !s->written.load(); ++i) nanosleep(&pause, nullptr);
    }
    errno = savedErrno;
    // SA_RESETHAND gave the signal back its default: a fault comes again when this returns, a
    // raised signal is raised once more, and either ends the process as it would have.
    signal(sig, SIG_DFL);
    // A code of zero or less marks a signal sent by a process or thread, such as from abort or
    // raise. Returning would not repeat it, whereas a real fault runs into the same instruction
    // again.
    if (info && info->si_code <= 0) raise(sig);
}

// Runs as ordinary code rather than in a signal handler, so strings and the masking lock may be
// used here. It must not return, hence the abort at the end.
void OnTerminate() {
    CrashState* s = g_state;
    if (s && !s->reported.exchange(true)) {
        std::string detail = "no exception";
        // Empty when terminate was called without an exception, for example by destroying a thread
        // that is still joinable.
        if (std::exception_ptr e = std::current_exception()) {
            try {
                // Throwing it again is the way to reach its type and message.
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                int status = 0;
                char* name = abi::__cxa_demangle(typeid(ex).name(), nullptr, nullptr, &status);
                detail = std::string(status == 0 && name ? name : typeid(ex).name()) + ": " + ex.what();
                // The demangled name comes from malloc. It is null when demangling failed, which
                // free accepts.
                std::free(name);
            } catch (...) {
                detail = "an exception of an unknown type";
            }
        }
        // An exception's message can quote player data, and the signal path writes its detail as
        // it stands.
        detail = MaskSecrets(detail);
        const int n = backtrace(s->frames, kMaxFrames);
        // Starting at frame 1 leaves out this handler itself.
        WriteSignalReport(*s, "uncaught exception", detail.c_str(), 0, nullptr, 1, n);
        s->written.store(true);
    }
    std::abort();
}

void OnHangSignal(int, siginfo_t*, void*) {
    const int savedErrno = errno;
    // Runs on the watched thread, at which the watchdog aims the signal, so this is the stalled
    // stack and not the watchdog's.
    if (CrashState* s = g_state) s->hangCount.store(backtrace(s->hangFrames, kMaxFrames), std::memory_order_release);
    errno = savedErrno;
}

void RingAppend(CrashState& s, const std::string& line) {
    // Several threads may log at once. The flag is held just for the copy, so waiting in a loop is
    // short.
    while (s.ringBusy.test_and_set(std::memory_order_acquire)) {
    }
    const uint32_t i = s.ringNext.load(std::memory_order_relaxed);
    const uint32_t slot = i % kLogLines;
    // Longer lines are cut to the slot width.
    const size_t n = std::min(line.size(), kLineWidth);
    std::memcpy(s.ring[slot], line.data(), n);
    s.ringLen[slot] = static_cast<uint16_t>(n);
    // Published after the text and its length, so the signal path does not count a line that is
    // not there yet.
    s.ringNext.store(i + 1, std::memory_order_release);
    s.ringBusy.clear(std::memory_order_release);
}

std::string RingText(CrashState& s) {
    while (s.ringBusy.test_and_set(std::memory_order_acquire)) {
    }
    // Built while the flag is held, so no line changes halfway; threads that log wait until it is
    // done.
    std::string out;
    const uint32_t next = s.ringNext.load(std::memory_order_relaxed);
    for (uint32_t i = next > kLogLines ? next - kLogLines : 0; i < next; ++i) {
        const uint32_t slot = i % kLogLines;
        out.append(s.ring[slot], s.ringLen[slot]);
        out.push_back('\n');
    }
    s.ringBusy.clear(std::memory_order_release);
    return out;
}

const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "[Info] ";
        case LogLevel::Warning: return "[Warning] ";
        case LogLevel::Error: return "[Error] ";
        case LogLevel::Debug: return "[Debug] ";
    }
    return "";
}

// --- masking ---------------------------------------------------------------------------------

bool IsSecretField(std::string_view name) {
    // Entries must be lower case, since the name is lowered before the comparison. Whole names are
    // compared: "DeviceId" matches, "keyboard" does not.
    static const char* const kFields[] = {"email", "mail", "paypalaccount", "account", "deviceid", "device_id",
                                          "idfa", "gaid", "androidid", "android_id", "advertisingid", "token",
                                          "key", "wirekey", "password", "secret"};
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* f : kFields)
        if (lower == f) return true;
    return false;
}

// Keeps the first byte as a hint: "player" becomes "p***". An empty value stays empty, which shows
// that nothing was set.
std::string Cut(std::string_view value) {
    return value.empty() ? std::string() : std::string(1, value[0]) + "***";
}

// The cast matters: passing a negative char, as in UTF-8 text, to isalnum is undefined.
bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool MailChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == '+'; }

// "name": "value" and name=value forms.
std::string MaskFields(std::string_view in) {
    // Each round copies or masks a piece and moves `i` forward by at least one, so the loop ends
    // on any input.
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        // A field name: letters, digits and '_' (after a quote for the JSON form).
        const bool quoted = in[i] == '"';
        size_t nameFrom = quoted ? i + 1 : i;
        if (!quoted && !NameChar(in[i])) {
            out.push_back(in[i++]);
            continue;
        }
        // A name is read from its first character only, so the tail of a longer word is not taken
        // for a field.
        if (!quoted && i > 0 && NameChar(in[i - 1])) {
            out.push_back(in[i++]);
            continue;
        }
        size_t j = nameFrom;
        while (j < in.size() && NameChar(in[j])) ++j;
        const std::string_view name = in.substr(nameFrom, j - nameFrom);
        if (name.empty() || !IsSecretField(name)) {
            out.append(in.substr(i, std::max<size_t>(j - i, 1)));
            i = std::max(j, i + 1);
            continue;
        }
        if (quoted) {
            // The word stands at the start of a longer quoted text and is not a field name, so it
            // is copied unchanged.
            if (j >= in.size() || in[j] != '"') {
                out.append(in.substr(i, j - i));
                i = j;
                continue;
            }
            size_t k = j + 1;
            while (k < in.size() && in[k] == ' ') ++k;
            if (k >= in.size() || in[k] != ':') {
                out.append(in.substr(i, j + 1 - i));
                i = j + 1;
                continue;
            }
            ++k;
            while (k < in.size() && in[k] == ' ') ++k;
            if (k >= in.size() || in[k] != '"') {
                out.append(in.substr(i, k - i));
                i = k;
                continue;
            }
            // A backslash steps over the character after it, so an escaped quote does not end the
            // value. That step can pass the end of the text, hence the limit that follows.
            size_t e = k + 1;
            while (e < in.size() && in[e] != '"') e += in[e] == '\\' ? 2u : 1u;
            e = std::min(e, in.size());
            // Copies up to and including the opening quote, then the cut value: "token": "abc123"
            // becomes "token": "a***". The closing quote is left for the next round.
            out.append(in.substr(i, k + 1 - i));
            out += Cut(in.substr(k + 1, e - k - 1));
            i = e;
            continue;
        }
        // The value runs to the next separator: token=abc&x=1 becomes token=a***&x=1.
        if (j < in.size() && in[j] == '=') {
            size_t e = j + 1;
            while (e < in.size() && in[e] != '&' && in[e] != ' ' && in[e] != ',' && in[e] != '"' && in[e] != ';') ++e;
            out.append(in.substr(i, j + 1 - i));
            out += Cut(in.substr(j + 1, e - j - 1));
            i = e;
            continue;
        }
        out.append(in.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string MaskMails(std::string s) {
    for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@', at + 1)) {
        size_t a = at;
        while (a > 0 && MailChar(s[a - 1])) --a;
        size_t b = at + 1;
        while (b < s.size() && MailChar(s[b])) ++b;
        const std::string domain = s.substr(at + 1, b - at - 1);
        // Without a name before the sign and a dot in the part after it, this is not taken for a
        // mail address and stays.
        if (a == at || domain.find('.') == std::string::npos) continue;
        const std::string masked = Cut(s.substr(a, at - a)) + "@" + Cut(domain);
        s.replace(a, b - a, masked);
        // Goes to the last character of the masked text, which holds an '@' of its own; the search
        // resumes behind it instead of finding that one again.
        at = a + masked.size() - 1;
    }
    return s;
}

// --- runs ------------------------------------------------------------------------------------

std::string ReadText(const std::string& path) {
    // A file that cannot be opened gives empty text, which Install relies on at the very first
    // start.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Known values are replaced first, while they are still whole; after the field rules had cut them
// they would no longer match. Field values come next, and mail addresses in the remaining text
// last.
std::string MaskSecrets(std::string_view line) {
    std::string out(line);
    {
        auto& sec = TheSecrets();
        std::lock_guard<std::mutex> lock(sec.m);
        for (const std::string& v : sec.values)
            for (size_t at = out.find(v); at != std::string::npos; at = out.find(v, at + 1)) out.replace(at, v.size(), Cut(v));
    }
    return MaskMails(MaskFields(out));
}

void AddReportSecret(const std::string& value) {
    // Shorter values are ignored: replacing every occurrence of a few characters would spoil
    // ordinary log text.
    if (value.size() < 6) return;
    auto& sec = TheSecrets();
    std::lock_guard<std::mutex> lock(sec.m);
    if (std::find(sec.values.begin(), sec.values.end(), value) == sec.values.end()) sec.values.push_back(value);
}

// True when each of the last three runs crashed before the limit. With a limit of 60, uptimes of
// 5, 12 and 40 give true; a 75 among them gives false, and so does a run without a "crash" line.
// Fewer than three runs are never enough.
bool CrashHandler::SafeModeFromRuns(const std::string& runsText, double withinSeconds) {
    struct Run {
        bool crashed = false;
        double uptime = 0;
    };
    std::vector<Run> runs;
    std::istringstream in(runsText);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("start", 0) == 0) {
            // Only the start of the line is compared, so "start 100 safe" opens a run too. "exit"
            // lines match neither branch and are skipped.
            runs.push_back({});
        } else if (line.rfind("crash ", 0) == 0 && !runs.empty() && !runs.back().crashed) {
            runs.back().crashed = true;
            runs.back().uptime = std::atof(line.c_str() + 6);
        }
    }
    if (runs.size() < 3) return false;
    for (size_t i = runs.size() - 3; i < runs.size(); ++i)
        if (!runs[i].crashed || runs[i].uptime >= withinSeconds) return false;
    return true;
}

// May be called again: the same state then moves to the new folder with a new start time, while
// the handlers and the log listener stay as first installed.
void CrashHandler::Install(const std::string& dataDir) {
    std::lock_guard<std::mutex> lock(g_installMutex);
    const bool first = g_state == nullptr;
    CrashState* s = first ? new CrashState : g_state;
    const std::string dir = dataDir + "/crash-reports";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Cut to 1024 bytes, which leaves room for the file name in the 1200-byte path buffers.
    std::snprintf(s->dir, sizeof s->dir, "%s", dir.c_str());
    const std::string id = Application::buildId();
    std::snprintf(s->header, sizeof s->header, "version: %s\ncommit: %s\nbuild id: %s\n", Application::version().c_str(),
                  Application::commit().c_str(), id.empty() ? "none" : id.c_str());
    s->headerLen = std::strlen(s->header);
    s->startUnix = static_cast<int64_t>(std::time(nullptr));
    clock_gettime(CLOCK_MONOTONIC, &s->startMono);

    // The runs so far decide this start; the file keeps the last few of them.
    const std::string runsPath = dir + "/runs";
    const std::string before = ReadText(runsPath);
    // Judged before this start's own line is added; an unfinished run at the end would always make
    // the answer false.
    s->safeMode = SafeModeFromRuns(before);
    std::vector<std::string> lines;
    {
        std::istringstream in(before);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
    }
    // The cut may leave a "crash" line first without its "start"; SafeModeFromRuns ignores such a
    // line.
    if (lines.size() > 40) lines.erase(lines.begin(), lines.end() - 40);
    std::string kept;
    for (const std::string& l : lines) kept += l + "\n";
    kept += "start " + std::to_string(s->startUnix) + (s->safeMode ? " safe\n" : "\n");
    WriteFile(runsPath, kept);
    // WriteFile put a new file in place by renaming, so the old descriptor still points at the
    // replaced one. It has to be opened again, or later lines would be lost.
    if (s->runsFd >= 0) ::close(s->runsFd);
    s->runsFd = ::open(runsPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);

    if (first) {
        void* warm[4];
        backtrace(warm, 4);  // loads the unwinder now, not inside a signal handler
        // Set before the handlers go in, so a signal arriving right after finds the state ready.
        g_state = s;
        // After a stack overflow the normal stack has no room for a handler, so SA_ONSTACK runs it
        // here. An alternate stack belongs to one thread: this one serves the thread that calls
        // Install.
        static std::vector<char> altStack(static_cast<size_t>(std::max<long>(SIGSTKSZ, 64 * 1024)));
        stack_t st{};
        st.ss_sp = altStack.data();
        st.ss_size = altStack.size();
        sigaltstack(&st, nullptr);
        struct sigaction sa{};
        sa.sa_sigaction = OnCrashSignal;
        sa.sa_flags = static_cast<int>(static_cast<unsigned>(SA_SIGINFO | SA_ONSTACK) | static_cast<unsigned>(SA_RESETHAND));
        sigemptyset(&sa.sa_mask);
        for (int sig : kCrashSignals) sigaction(sig, &sa, nullptr);
        g_previousTerminate = std::set_terminate(OnTerminate);
        // Masking happens now because the signal path can neither take the lock nor allocate. The
        // captured pointer stays valid, as the state is never freed.
        Log::AddListener(Owner::Process(), [s](LogLevel level, const std::string& text) {
            RingAppend(*s, LevelName(level) + MaskSecrets(text));
        });
    }
    if (s->safeMode)
        Log::Warning("Crash: the last three runs crashed within a minute of their start; starting in safe mode");
}

bool CrashHandler::installed() {
    std::lock_guard<std::mutex> lock(g_installMutex);
    return g_state != nullptr;
}

std::string CrashHandler::reportDir() {
    std::lock_guard<std::mutex> lock(g_installMutex);
    return g_state ? std::string(g_state->dir) : std::string();
}

void CrashHandler::NoteCleanExit() {
    std::lock_guard<std::mutex> lock(g_installMutex);
    // For a reader of the file; to SafeModeFromRuns a run is clean simply because it has no
    // "crash" line.
    if (g_state && g_state->runsFd >= 0) WriteAll(g_state->runsFd, "exit\n", 5);
}

bool CrashHandler::safeModeAtStart() {
    std::lock_guard<std::mutex> lock(g_installMutex);
    return g_state && g_state->safeMode;
}

double CrashHandler::uptime() {
    std::lock_guard<std::mutex> lock(g_installMutex);
    if (!g_state) return 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return SecondsSince(g_state->startMono, now);
}

std::vector<std::string> CrashHandler::CurrentFrames(int skip) {
    void* frames[kMaxFrames];
    const int n = backtrace(frames, kMaxFrames);
    std::vector<std::string> out;
    char** names = backtrace_symbols(frames, n);
    // The extra one leaves out this function's own frame. When the names could not be allocated,
    // each frame shows as "?".
    for (int i = skip + 1; i < n; ++i) out.push_back(names ? names[i] : "?");
    std::free(names);
    return out;
}

// For use outside signal handlers: it allocates, takes locks and writes through WriteFile. Returns
// the path written, or an empty string before Install or when writing fails.
std::string CrashHandler::WriteReport(const std::string& kind, const std::string& detail,
                                      const std::vector<std::string>& frames) {
    CrashState* s = nullptr;
    {
        // The lock covers just the pointer, as the state it leads to is never freed.
        std::lock_guard<std::mutex> lock(g_installMutex);
        s = g_state;
    }
    if (!s) return "";
    timespec mono{};
    clock_gettime(CLOCK_MONOTONIC, &mono);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    char path[1200], part[1200];
    ReportNames(*s, kind == "hang" ? "hang" : "crash", now, path, part, sizeof path);
    std::string text = "puzzle crash report\nkind: " + kind + "\n";
    if (!detail.empty()) text += "detail: " + MaskSecrets(detail) + "\n";
    text.append(s->header, s->headerLen);
    text += "time: " + std::to_string(now) + "\nuptime ms: " +
            std::to_string(static_cast<int64_t>(SecondsSince(s->startMono, mono) * 1000)) + "\npid: " +
            std::to_string(getpid()) + "\nsafe mode: " + (s->safeMode ? "yes" : "no") + "\nframes:\n";
    for (const std::string& f : frames) text += f + "\n";
    text += "log (last 200 lines, secrets masked):\n" + RingText(*s) + "end\n";
    // A second report of the same second and process gets a number.
    std::string target = path;
    // Drops the four characters of ".txt" and adds a number: hang-100-7.txt, then
    // hang-100-7-2.txt, then hang-100-7-3.txt.
    for (int n = 2; fs::exists(target); ++n)
        target = std::string(path, std::strlen(path) - 4) + "-" + std::to_string(n) + ".txt";
    if (!WriteFile(target, text)) return "";
    return target;
}

std::vector<std::string> CrashHandler::PendingReports() {
    std::vector<std::string> out;
    const std::string dir = reportDir();
    if (dir.empty()) return out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Keeps finished reports only: "runs", ".part" files and WriteFile's temporary files do
        // not pass.
        if ((name.rfind("crash-", 0) == 0 || name.rfind("hang-", 0) == 0) && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".txt") == 0)
            out.push_back(it->path().string());
    }
    // Oldest first, which is also the order CrashReportSender works in when given this list.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        std::error_code e1, e2;
        return fs::last_write_time(a, e1) < fs::last_write_time(b, e2);
    });
    return out;
}

bool CrashHandler::MarkSent(const std::string& report) {
    // The report moves one folder down, where PendingReports does not look, so it is not offered
    // again. On failure it stays pending.
    const fs::path p(report);
    const fs::path sent = p.parent_path() / "sent";
    std::error_code ec;
    fs::create_directories(sent, ec);
    fs::rename(p, sent / p.filename(), ec);
    return !ec;
}

// --- the watchdog ----------------------------------------------------------------------------

Watchdog::Watchdog(double stallSeconds)
    : stall_(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(stallSeconds))),
      lastBeat_(0),
      watched_(static_cast<unsigned long>(pthread_self())) {
    // The watched thread is the one running this constructor. The SIGUSR2 handler serves the whole
    // process, so it is installed once for all watchdogs; SA_RESTART lets many interrupted system
    // calls carry on.
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa{};
        sa.sa_sigaction = OnHangSignal;
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGUSR2, &sa, nullptr);
    });
    thread_ = std::thread([this] { Run(); });
}

Watchdog::~Watchdog() {
    {
        // Set under the lock, so Run cannot check the flag and then miss the wake-up before it
        // waits. The join also waits for a report that is being written.
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// To be called once per frame. Until the first call nothing is checked, so a long start-up does
// not count as a stall.
void Watchdog::Beat() { lastBeat_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }

std::string Watchdog::lastReport() const {
    std::lock_guard<std::mutex> lock(m_);
    return lastReport_;
}

void Watchdog::Run() {
    int64_t reportedBeat = 0;  // the beat whose stall was reported
    std::unique_lock<std::mutex> lock(m_);
    while (!stop_) {
        // The wait releases the lock. A stall is noticed up to about 100 ms after the limit has
        // passed.
        wake_.wait_for(lock, std::chrono::milliseconds(100));
        if (stop_) break;
        const int64_t beat = lastBeat_.load(std::memory_order_relaxed);
        // Nothing to judge before the first beat, and one report per stall: the same beat is not
        // reported again, a new one arms the check.
        if (beat == 0 || beat == reportedBeat) continue;
        const auto since = Clock::now() - Clock::time_point(Clock::duration(beat));
        if (since < stall_) continue;
        reportedBeat = beat;
        // Catching the stack and writing can take over a second; lastReport must not block for
        // that long.
        lock.unlock();
        std::vector<std::string> frames;
        CrashState* s = nullptr;
        {
            std::lock_guard<std::mutex> il(g_installMutex);
            s = g_state;
        }
        if (s) {
            // Reset before the signal is sent, so a count left from an earlier stall is not taken
            // for the answer.
            s->hangCount.store(-1);
            pthread_kill(static_cast<pthread_t>(watched_), SIGUSR2);
            // Waits up to 100 times 10 ms, about one second, for OnHangSignal.
            for (int i = 0; i < 100 && s->hangCount.load(std::memory_order_acquire) < 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Still -1 if the thread did not answer. The loop below then adds no frames, and the
            // report is written without them.
            const int n = s->hangCount.load(std::memory_order_acquire);
            char** names = n > 0 ? backtrace_symbols(s->hangFrames, n) : nullptr;
            // The first frames are the signal handler's and the trampoline's.
            for (int i = std::min(n, 2); i < n; ++i) frames.push_back(names ? names[i] : "?");
            std::free(names);
        }
        const double secs = std::chrono::duration<double>(since).count();
        char detail[96];
        std::snprintf(detail, sizeof detail, "the frame has not ended for %.1f s", secs);
        const std::string file = CrashHandler::WriteReport("hang", detail, frames);
        Log::Error(std::string("Crash: ") + detail + "; hang report written to " + (file.empty() ? "(none)" : file));
        lock.lock();
        // Stored before the counter goes up, so whoever sees the new count finds this path or a
        // later one.
        lastReport_ = file;
        hangs_.fetch_add(1);
    }
}

// --- sending ---------------------------------------------------------------------------------

bool OfferToSendCrashReports(size_t count, CrashReportChoice choice, bool canAsk) {
    // Decides whether the waiting reports may be sent. Keep and Send answer at once; otherwise the
    // player is asked, and without a way to ask the reports just wait.
    if (count == 0 || choice == CrashReportChoice::Keep) return false;
    if (choice == CrashReportChoice::Send) return true;
    const std::string what = count == 1 ? std::string("a report") : std::to_string(count) + " reports";
    if (!canAsk) {
        Log::Info("Crash: the game closed unexpectedly before; " + what + (count == 1 ? " waits" : " wait") +
                  " in the data folder (start with --crash-reports send to send " + (count == 1 ? "it)" : "them)"));
        return false;
    }
    const std::string text = "The game closed unexpectedly last time. Send " + what +
                             " to help fix it? It holds the game's version, where it stopped and its last log "
                             "lines, with mail addresses and identifiers masked.";
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Not now"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Send"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = "Send a crash report?";
    box.message = text.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    // Only button 1 counts as consent. Closing the box or choosing "Not now" leaves the reports
    // where they are.
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        Log::Info(std::string("Crash: cannot ask about the waiting reports (") + SDL_GetError() + "); they wait");
        return false;
    }
    Log::Info(pressed == 1 ? "Crash: the player chose to send the reports" : "Crash: the player kept the reports");
    return pressed == 1;
}

CrashReportSender::CrashReportSender(std::vector<std::string> reports, std::string url)
    : thread_([this, reports = std::move(reports), url = std::move(url)] {
          // Runs on the sender's own thread, one report at a time. An empty or unreadable file is
          // skipped; the first failed transfer ends the pass and the rest wait.
          for (const std::string& report : reports) {
              const std::string body = ReadText(report);
              if (body.empty()) continue;
              CURL* c = curl_easy_init();
              if (!c) return;
              std::string answer;
              curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/plain");
              curl_easy_setopt(c, CURLOPT_URL, url.c_str());
              curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
              // curl does not copy this data, so `body` must live until the transfer is over. The
              // size is given because the text might contain a zero byte.
              curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
              curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
              // Keeps curl from using signals for its timeouts, which is needed when it runs off
              // the main thread.
              curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
              // "*" switches proxies off for every host, including those set in the environment.
              curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
              curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
              curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 8000L);
              curl_easy_setopt(c, CURLOPT_WRITEFUNCTION,
                               +[](char* p, size_t size, size_t n, void* out) {
                                   auto* a = static_cast<std::string*>(out);
                                   // Keeps at most 4096 bytes of the answer but reports all of it
                                   // as taken; a smaller number would make curl abort the
                                   // transfer.
                                   if (a->size() < 4096) a->append(p, std::min<size_t>(size * n, 4096 - a->size()));
                                   return size * n;
                               });
              curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
              const CURLcode rc = curl_easy_perform(c);
              long status = 0;
              curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
              curl_slist_free_all(headers);
              curl_easy_cleanup(c);
              const std::string name = fs::path(report).filename().string();
              // Only status 200 counts as delivered; any other answer leaves the file in place.
              if (rc != CURLE_OK || status != 200) {
                  Log::Warning("Crash: report " + name + " was not sent (" +
                               (rc != CURLE_OK ? std::string(curl_easy_strerror(rc)) : "HTTP " + std::to_string(status)) +
                               "); it waits for the next start");
                  return;  // the server is not taking them now
              }
              if (CrashHandler::MarkSent(report)) {
                  sent_.fetch_add(1);
                  Log::Info("Crash: report " + name + " was sent (" + answer.substr(0, answer.find('\n')) + ")");
              }
          }
      }) {}

CrashReportSender::~CrashReportSender() { Wait(); }

int CrashReportSender::Wait() {
    // The destructor calls this as well, and joining a thread twice would throw. Waiting can take
    // up to 8 s per remaining report, the transfer limit set above.
    if (!joined_) {
        thread_.join();
        joined_ = true;
    }
    return sent_.load();
}

}  // namespace engine
