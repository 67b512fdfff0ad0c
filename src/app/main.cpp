// build/bin/puzzle: the command line, then the game in a window or headless.
//
// Options live in one table (kOptions below): a name, an optional value placeholder, a help text
// and a handler that stores the value in RunOptions. Adding an option is one table row (and, if it
// needs one, a RunOptions field). "--name value" and "--name=value" are both accepted.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include "app/Autoplay.h"
#include "app/UiLint.h"
#include "cash_screens/CashScreensLayer.h"
#include "platform/core/Application.h"
#include "platform/core/CrashReport.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/core/Log.h"
#include "platform/core/Privacy.h"
#include "platform/core/Owner.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/core/SettingsMigration.h"
#include "platform/core/Time.h"
#include "platform/net/NetConfig.h"
#include "platform/ui/render/Display.h"
#include "platform/vendor/AttributionVendor.h"
#include "platform/vendor/HouseAds.h"
#include "platform/vendor/HouseAdsSettings.h"
#include "services/ShowTemplate.h"

namespace {

// What the command line asked for; the initial values are the behaviour without arguments. Some
// handlers, such as those for the network and the log level, act during parsing and store nothing
// here.
struct RunOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool printSettings = false;
    bool frameStats = false;
    std::string scene = "PPLoading";
    int64_t frames = 0;                 // 0: until the game quits
    std::optional<double> fixedDt;      // seconds per frame; headless default 1/60
    std::optional<int64_t> idleFps;     // the wall-clock loop's rate once idle; 0 = never idle
    std::string dataDir;                // empty: the per-user data folder
    std::string logFile;
    std::vector<std::string> assetDirs; // prepended to the asset roots, first given first
    std::string screenshotDir;          // empty: no screenshots
    int64_t screenshotEvery = 0;        // 0: only the last frame
    std::optional<double> windowScale;  // frame size as a fraction of 1080 x 1920
    std::string showTemplate;           // show this template alone instead of a scene
    std::optional<std::string> param;   // the shown template's Init parameter
    std::vector<std::string> untilLog;  // the run ends once every text has been logged
    std::optional<double> wallLimit;    // wall-clock seconds before the run is cut off
    bool uiLint = false;
    uilint::Options lint;
    std::string crashTest;  // segv, abort, throw or hang: proves the crash and hang reports
    engine::CrashReportChoice crashReports = engine::CrashReportChoice::Ask;
    bool autoplay = false;
    engine::PrivacyAnswer autoplayConsent = engine::PrivacyAnswer::Accept;  // the self-player's answer
};

// Exit code of a run that ended before the log lines it waited on, or on its wall limit.
constexpr int kRunCutShort = 3;

// Network options are handed to the network settings as they are read.
std::string NetOption(const char* name, const std::string& v) {
    // ParseArgs puts the option's name before these texts and the value after them, as in: puzzle:
    // --server is not usable (got "x").
    if (v.empty()) return "expects a value";
    return engine::NetConfig::ApplyOption(name, v) ? std::string() : std::string("is not usable");
}

// A handler returns an error text, empty when the value is good.
using Handler = std::function<std::string(RunOptions&, const std::string& value)>;

// The views point at string literals, which last as long as the program. A row built from a
// temporary string would leave them dangling.
struct Option {
    std::string_view name;
    std::string_view value;  // placeholder shown in --help; empty = a switch without a value
    std::string_view help;
    Handler apply;
};

// "YYYY-MM-DDTHH:MM:SSZ" as a UTC instant.
std::optional<engine::Clock::TimePoint> ParseUtc(const std::string& v) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char z = 0;
    int used = 0;
    // %n stores how many characters were read and does not count towards the 7 fields. Comparing
    // it with the length refuses anything after the Z.
    if (std::sscanf(v.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &y, &mo, &d, &h, &mi, &s, &z, &used) != 7 || z != 'Z' ||
        used != static_cast<int>(v.size()) || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so 2026-01 is stored as 126 and 0.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC; mktime would apply the machine's time zone.
    return engine::Clock::TimePoint(std::chrono::seconds(timegm(&tm)));
}

std::string ParseCount(const std::string& v, int64_t& out) {
    int64_t n = 0;
    // from_chars accepts no leading space or plus sign and reports overflow through `ec`. The
    // pointer test refuses trailing text such as "12x", and `out` is written only on success.
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size() || n < 0) return "expects a whole number >= 0";
    out = n;
    return {};
}

std::string ParseSeconds(const std::string& v, double& out) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a leftover error
    // would make a good value fail.
    errno = 0;
    double d = std::strtod(v.c_str(), &end);
    // The isfinite test is needed because strtod accepts "inf" and "nan", and a NaN would slip
    // through both range comparisons.
    if (v.empty() || errno != 0 || end != v.c_str() + v.size() || !std::isfinite(d) || d <= 0 || d > 1)
        return "expects seconds per frame, > 0 and <= 1";
    out = d;
    return {};
}

// Follows ParseSeconds without its upper bound of 1, as this is the length of a whole run and not
// of a frame.
std::string ParseWallSeconds(const std::string& v, double& out) {
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(v.c_str(), &end);
    if (v.empty() || errno != 0 || end != v.c_str() + v.size() || !std::isfinite(d) || d <= 0)
        return "expects seconds > 0";
    out = d;
    return {};
}

// Built on the first call and then shared by ParseArgs and PrintHelp, so the help follows the
// order of the rows. The handlers return std::string on each path, not literals or {}, so that a
// lambda's return type can be deduced.
const std::vector<Option>& Options() {
    static const std::vector<Option> kOptions = {
        {"--help", "", "list the options and exit",
         [](RunOptions& o, const std::string&) { o.help = true; return std::string(); }},
        {"--version", "", "print the version, source commit, build id and settings format, and exit",
         [](RunOptions& o, const std::string&) { o.version = true; return std::string(); }},
        {"--headless", "", "run without a window (also when no window can be opened)",
         [](RunOptions& o, const std::string&) { o.headless = true; return std::string(); }},
        {"--scene", "NAME", "start in scene NAME instead of the loading screen PPLoading",
         [](RunOptions& o, const std::string& v) {
             if (v.empty()) return std::string("expects a scene name");
             o.scene = v;
             return std::string();
         }},
        {"--frames", "N", "stop after N frames (0: run until the game quits)",
         [](RunOptions& o, const std::string& v) { return ParseCount(v, o.frames); }},
        {"--until-log", "TEXT",
         "end the run (exit 0) after the frame in which a line containing TEXT was logged; repeatable: "
         "all of them, in any order; a run that ends before exits 3",
         [](RunOptions& o, const std::string& v) {
             if (v.empty()) return std::string("expects a text");
             // Appends, so each use of the option adds one more text to wait for.
             o.untilLog.push_back(v);
             return std::string();
         }},
        {"--wall-limit", "S", "end the run with exit code 3 after S seconds of wall-clock time (a cap for test runs)",
         [](RunOptions& o, const std::string& v) {
             double d = 0;
             std::string err = ParseWallSeconds(v, d);
             // Set only after a successful parse; an empty optional means that there is no limit.
             if (err.empty()) o.wallLimit = d;
             return err;
         }},
        {"--fixed-dt", "S", "advance every frame by S seconds (headless default 1/60; window: real time)",
         [](RunOptions& o, const std::string& v) {
             double d = 0;
             std::string err = ParseSeconds(v, d);
             if (err.empty()) o.fixedDt = d;
             return err;
         }},
        {"--idle-fps", "N", "frames a second once nothing animates and no input came for 1 s (real time only; 0: always full rate; default 15)",
         [](RunOptions& o, const std::string& v) {
             int64_t n = 0;
             std::string err = ParseCount(v, n);
             // 0 passes because it means that the loop does not slow down. With the option left
             // out, idleFps stays empty and main leaves the engine's own pacing alone.
             if (err.empty() && n > 1000) err = "expects a number of frames a second up to 1000";
             if (err.empty()) o.idleFps = n;
             return err;
         }},
        {"--data-dir", "DIR", "keep the player's data in DIR (default: the per-user data folder)",
         [](RunOptions& o, const std::string& v) {
             if (v.empty()) return std::string("expects a folder");
             o.dataDir = v;
             return std::string();
         }},
        {"--frame-stats", "", "print the median, 99th percentile and worst update and draw time at exit (and log them)",
         [](RunOptions& o, const std::string&) { o.frameStats = true; return std::string(); }},
        {"--print-settings", "", "print every stored setting as one JSON object and exit",
         [](RunOptions& o, const std::string&) { o.printSettings = true; return std::string(); }},
        {"--log-file", "F", "append the log to file F",
         [](RunOptions& o, const std::string& v) {
             if (v.empty()) return std::string("expects a file");
             o.logFile = v;
             return std::string();
         }},
        {"--log-level", "LEVEL", "info (default) or debug: debug adds lines such as each HTTP exchange's sizes",
         [](RunOptions&, const std::string& v) {
             if (v != "info" && v != "debug") return std::string("expects info or debug");
             // Takes effect at once, while the options further right are still unread.
             engine::Log::SetVerbose(v == "debug");
             return std::string();
         }},
        {"--assets-dir", "DIR", "search DIR for content before the built-in asset folders (repeatable)",
         [](RunOptions& o, const std::string& v) {
             if (v.empty()) return std::string("expects a folder");
             o.assetDirs.push_back(v);
             return std::string();
         }},
        {"--screenshot", "DIR", "write PNG frames into DIR (the last frame always, see --screenshot-every)",
         [](RunOptions& o, const std::string& v) {
             if (v.empty()) return std::string("expects a folder");
             o.screenshotDir = v;
             return std::string();
         }},
        {"--screenshot-every", "N", "with --screenshot, also write every N-th frame",
         [](RunOptions& o, const std::string& v) { return ParseCount(v, o.screenshotEvery); }},
        {"--window-scale", "F", "frame size as a fraction of 1080 x 1920 (default 0.5)",
         [](RunOptions& o, const std::string& v) {
             char* end = nullptr;
             // The range test that follows is written as a negation so that "nan", for which both
             // comparisons are false, is refused too.
             double d = std::strtod(v.c_str(), &end);
             if (v.empty() || end != v.c_str() + v.size() || !(d >= 0.1 && d <= 2.0))
                 return std::string("expects a fraction between 0.1 and 2");
             o.windowScale = d;
             return std::string();
         }},
        {"--show-template", "PATH", "show template PATH alone on an empty canvas (with --param TEXT)",
         [](RunOptions& o, const std::string& v) {
             if (v.empty()) return std::string("expects a resource path");
             o.showTemplate = v;
             return std::string();
         }},
        {"--param", "TEXT", "the parameter given to the shown template's Init",
         [](RunOptions& o, const std::string& v) { o.param = v; return std::string(); }},
        {"--server", "URL", "base address of the redeem, time and log services",
         [](RunOptions&, const std::string& v) { return NetOption("--server", v); }},
        {"--redeem-url", "URL", "base address of the redeem server",
         [](RunOptions&, const std::string& v) { return NetOption("--redeem-url", v); }},
        {"--time-url", "URL", "base address of the time server",
         [](RunOptions&, const std::string& v) { return NetOption("--time-url", v); }},
        {"--log-url", "URL", "base address of the log-collection service",
         [](RunOptions&, const std::string& v) { return NetOption("--log-url", v); }},
        {"--chn-log-url", "URL", "base address of the log service's alternate endpoint",
         [](RunOptions&, const std::string& v) { return NetOption("--chn-log-url", v); }},
        {"--cash-wait", "S", "seconds the loading screen waits for a cash layer that never started (default 10)",
         [](RunOptions&, const std::string& v) { return NetOption("--cash-wait", v); }},
        {"--wire-key-file", "FILE", "file holding the 16-character redeem wire key",
         [](RunOptions&, const std::string& v) { return NetOption("--wire-key-file", v); }},
        {"--attribution", "ANSWER", "install attribution answer: organic, or media_source=X,campaign=Y,site_id=Z",
         [](RunOptions&, const std::string& v) {
             engine::vendor::AttributionVendor::Answer answer;
             std::string why;
             // The parser's own explanation becomes the error text, and nothing is configured from
             // a bad answer.
             if (!engine::vendor::AttributionVendor::ParseOption(v, answer, &why)) return why;
             engine::vendor::AttributionVendor::Configure(answer);
             return std::string();
         }},
        {"--autoplay", "", "play by itself through a scripted pointer (see --autoplay-levels)",
         [](RunOptions& o, const std::string&) {
             // Switches the self-player on during parsing; the flag in RunOptions is there for the
             // privacy answer that main gives later.
             autoplay::Enable();
             o.autoplay = true;
             return std::string();
         }},
        {"--autoplay-consent", "ANSWER", "with --autoplay, the privacy answer the player gives: accept (default) or reject",
         [](RunOptions& o, const std::string& v) {
             if (v == "accept") o.autoplayConsent = engine::PrivacyAnswer::Accept;
             else if (v == "reject") o.autoplayConsent = engine::PrivacyAnswer::Reject;
             else return std::string("expects accept or reject");
             return std::string();
         }},
        {"--autoplay-levels", "N", "with --autoplay, exit 0 once N pictures are finished and the next board is built",
         [](RunOptions&, const std::string& v) {
             int64_t n = 0;
             std::string err = ParseCount(v, n);
             if (err.empty()) autoplay::SetLevels(n);
             return err;
         }},
        {"--utc-start", "TIME", "the UTC clock starts at TIME (e.g. 2026-01-01T00:00:00Z) and moves with game time",
         [](RunOptions&, const std::string& v) {
             const auto start = ParseUtc(v);
             if (!start) return std::string("expects a time like 2026-01-01T00:00:00Z");
             // The provider keeps its own copy of the start and adds game time, so the clock
             // follows the frames and not the wall. At 0.5 s a frame, 120 frames move it on by one
             // minute.
             engine::Clock::SetUtcNowProvider([t0 = *start] {
                 return t0 + std::chrono::duration_cast<engine::Clock::TimePoint::duration>(
                                 std::chrono::duration<double>(engine::Time::unscaledTime()));
             });
             return std::string();
         }},
        {"--house-ads", "FILE", "settings of the house ads network (fill rate, delays, video length, errors)",
         [](RunOptions&, const std::string& v) {
             if (v.empty()) return std::string("expects a file");
             engine::vendor::HouseAds::SetSettingsPath(v);
             return std::string();
         }},
        {"--crash-test", "KIND",
         "crash on purpose once the first scene runs: segv, abort, throw (an exception nobody catches) or hang "
         "(a frame that never ends)",
         [](RunOptions& o, const std::string& v) {
             // CrashOnPurpose does nothing for a kind it does not know, so a misspelt one has to
             // be stopped here.
             if (v != "segv" && v != "abort" && v != "throw" && v != "hang")
                 return std::string("expects segv, abort, throw or hang");
             o.crashTest = v;
             return std::string();
         }},
        {"--crash-reports", "CHOICE",
         "reports of earlier crashes: ask (default; a window asks, headless keeps them), send, or keep",
         [](RunOptions& o, const std::string& v) {
             if (v == "ask") o.crashReports = engine::CrashReportChoice::Ask;
             else if (v == "send") o.crashReports = engine::CrashReportChoice::Send;
             else if (v == "keep") o.crashReports = engine::CrashReportChoice::Keep;
             else return std::string("expects ask, send or keep");
             return std::string();
         }},
        {"--ui-lint", "", "measure every template and scene (overlaps, clipping, banner, touch targets, text size, contrast)",
         [](RunOptions& o, const std::string&) { o.uiLint = true; return std::string(); }},
        {"--ui-lint-only", "NAMES", "with --ui-lint, only these templates or scenes (comma-separated)",
         [](RunOptions& o, const std::string& v) {
             // `b` is the next comma or the end, and empty pieces are skipped. For "A,,B", a = 0
             // gives A, a = 2 gives nothing, a = 3 gives B, and a = 5 is past the length of 4 and
             // ends the loop.
             for (size_t a = 0; a <= v.size();) {
                 size_t b = std::min(v.find(',', a), v.size());
                 if (b > a) o.lint.only.push_back(v.substr(a, b - a));
                 a = b + 1;
             }
             // Repeated uses add to the same list, so the error comes only if no name has been
             // collected at all.
             return o.lint.only.empty() ? std::string("expects template or scene names") : std::string();
         }},
        {"--ui-lint-allow", "FILE", "with --ui-lint, the allowed findings (default: ui-lint-allow.txt in the assets)",
         [](RunOptions& o, const std::string& v) {
             if (v.empty()) return std::string("expects a file");
             o.lint.allowFile = v;
             return std::string();
         }},
    };
    return kOptions;
}

void PrintHelp(std::ostream& out) {
    out << "usage: puzzle [options]\n\noptions:\n";
    for (const Option& opt : Options()) {
        std::string left = std::string(opt.name) + (opt.value.empty() ? "" : " " + std::string(opt.value));
        // Pads the left column to 22 characters. A longer one, such as "--autoplay-consent ANSWER"
        // with 25, gets a single space; without the test the unsigned subtraction would wrap to a
        // huge count.
        out << "  " << left << std::string(left.size() < 22 ? 22 - left.size() : 1, ' ') << opt.help << "\n";
    }
}

// Returns the exit code to stop with (2 for a usage error), or nothing to go on.
std::optional<int> ParseArgs(int argc, char** argv, RunOptions& o) {
    // Handlers run from left to right as the options are read. A repeated single-valued option
    // keeps its last value, and an error stops before the options after it are applied.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=', so the value may contain more of them:
        // --attribution=media_source=X gives the value media_source=X.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        const Option* opt = nullptr;
        for (const Option& candidate : Options())
            if (candidate.name == arg) opt = &candidate;
        if (!opt) {
            std::cerr << "puzzle: unknown option " << argv[i] << " (see --help)\n";
            return 2;
        }
        std::string value;
        if (!opt->value.empty()) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < argc) {
                // Takes the next argument whatever it looks like, so an --until-log text may
                // itself begin with dashes.
                value = argv[++i];
            } else {
                std::cerr << "puzzle: " << opt->name << " needs a value " << opt->value << "\n";
                return 2;
            }
        } else if (inlineValue) {
            // --headless=0 is refused, not silently read as --headless.
            std::cerr << "puzzle: " << opt->name << " takes no value\n";
            return 2;
        }
        if (std::string err = opt->apply(o, value); !err.empty()) {
            std::cerr << "puzzle: " << opt->name << " " << err << " (got \"" << value << "\")\n";
            return 2;
        }
    }
    return std::nullopt;
}

// --until-log and --wall-limit: a log listener strikes off the awaited texts (on whichever thread
// logs them) and a late hook ends the run on the main thread, at a frame's end.
class RunEnd {
public:
    RunEnd(std::vector<std::string> texts, std::optional<double> wallLimit)
        : state_(std::make_shared<State>()), wallLimit_(wallLimit), started_(std::chrono::steady_clock::now()) {
        state_->waiting = std::move(texts);
        // Settled before the listener exists, because from then on other threads may shorten
        // `waiting`.
        awaits_ = !state_->waiting.empty();
        state_->allSeen = !awaits_;
        // The lambda holds the shared state and not `this`, so a line logged on another thread
        // while this object goes away still finds a living mutex and list.
        if (awaits_)
            listener_ = engine::Log::AddListener(state_, [state = state_](engine::LogLevel, const std::string& line) {
                std::lock_guard<std::mutex> lock(state->m);
                // One line can strike off several texts, and their order does not matter. A text
                // that was found stays found, since it leaves the list.
                std::erase_if(state->waiting, [&](const std::string& t) { return line.find(t) != std::string::npos; });
                if (state->waiting.empty()) state->allSeen = true;
            });
    }
    ~RunEnd() {
        // -1 stands for no listener, the case when no texts were awaited.
        if (listener_ >= 0) engine::Log::RemoveListener(listener_);
    }
    // A copy would share the listener's number and remove it a second time.
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;

    bool active() const { return awaits_ || wallLimit_.has_value(); }
    // The frame hook's owner: the hook goes with this object.
    engine::Owner owner() const { return engine::Owner(token_); }

    // Once per frame, after the frame's program phases.
    void Check() {
        // Frames may still follow a quit request; this keeps the message and the exit code from
        // being given twice.
        if (ended_) return;
        // Tested before the wall limit, so a run that meets both in the same frame ends with 0.
        if (awaits_ && state_->allSeen) {
            ended_ = true;
            engine::Log::Info("puzzle: every --until-log text was logged by frame " + Where());
            engine::Application::Quit(0);
        } else if (wallLimit_ && std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count() >
                                     *wallLimit_) {
            ended_ = true;
            engine::Log::Error("puzzle: wall limit of " + Seconds(*wallLimit_) + " s reached at frame " + Where());
            engine::Application::Quit(kRunCutShort);
        }
    }

    // The exit code once the frames stopped: a run that ended before its texts were logged failed.
    int Finish(int code) {
        // Also catches runs that ended in another way, such as the frame count running out or the
        // game quitting by itself.
        if (!awaits_ || state_->allSeen) return code;
        std::string missing;
        {
            // Held only while the list is read. The Log::Error below can call the listener on this
            // thread, which takes the same mutex and would deadlock if it were still locked.
            std::lock_guard<std::mutex> lock(state_->m);
            for (const std::string& t : state_->waiting) missing += " \"" + t + "\"";
        }
        engine::Log::Error("puzzle: the run ended at frame " + Where() + " before these were logged:" + missing);
        // A failure code from the run itself is kept; kRunCutShort replaces only a 0.
        return code != 0 ? code : kRunCutShort;
    }

private:
    // Shared between this object and the log listener. `m` guards `waiting`, which any logging
    // thread may change.
    struct State {
        std::mutex m;
        std::vector<std::string> waiting;
        // Atomic, so Check can look at it in each frame without taking the lock.
        std::atomic<bool> allSeen{false};
    };
    static std::string Seconds(double s) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", s);
        return buf;
    }
    static std::string Where() {
        return std::to_string(engine::Time::frameCount()) + " (game time " + Seconds(engine::Time::unscaledTime()) +
               " s)";
    }

    std::shared_ptr<State> state_;
    // Holds nothing of use; its lifetime alone ties the frame hook to this object.
    std::shared_ptr<char> token_ = std::make_shared<char>();
    std::optional<double> wallLimit_;
    // A steady clock, so a change of the system time does not shorten or stretch the limit.
    std::chrono::steady_clock::time_point started_;
    bool awaits_ = false;
    bool ended_ = false;
    int listener_ = -1;
};

// On stdout for the player, and into the log file without a second copy on stderr.
void PrintFrameStats() {
    // Remembered because quiet mode may already have been on, in which case it has to stay on
    // afterwards.
    const bool wasQuiet = engine::Log::quiet();
    engine::Log::SetQuiet(true);
    for (const std::string& line : engine::FrameStats::Lines()) {
        std::cout << line << "\n";
        engine::Log::Info(line);
    }
    std::cout.flush();
    engine::Log::SetQuiet(wasQuiet);
}

// --crash-test: each way the program can die, from inside a frame.
void CrashOnPurpose(const std::string& kind) {
    engine::Log::Info("puzzle: crash test: " + kind);
    if (kind == "segv") {
        // Volatile, so the compiler cannot see that the address is null and drop or replace the
        // store.
        static volatile uintptr_t nowhere = 0;
        *reinterpret_cast<volatile int*>(nowhere) = 1;
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "throw") {
        // Out of a function that lets nothing through: the exception reaches std::terminate here.
        static void (*volatile thrower)() = [] { throw std::runtime_error("crash test: an exception nobody catches"); };
        // The call goes through a volatile pointer, so the compiler cannot work out in advance
        // that it throws.
        [] () noexcept { thrower(); }();
    } else if (kind == "hang") {
        // Sleeping keeps the hung frame from using up a processor. The frame still does not end,
        // so the watchdog gets no further beat.
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

}  // namespace

// Parses the options, answers the ones that only print, then sets up the log, data folder,
// settings, asset roots and display in that order before any frame runs. Each step needs the ones
// before it. Setup failures return 1, usage errors 2, and a data folder in use or a run cut short
// 3.
int main(int argc, char** argv) {
    // The top layer: its register call runs those of every layer below it.
    cash_screens::RegisterCashScreensLayer();
    RunOptions o;
    if (std::optional<int> code = ParseArgs(argc, argv, o)) return *code;
    // Looked at after the whole command line has been parsed, so a bad option beside --help still
    // ends with 2.
    if (o.help) {
        PrintHelp(std::cout);
        return 0;
    }
    if (o.version) {
        const std::string id = engine::Application::buildId();
        std::cout << "puzzle " << engine::Application::version() << "\ncommit " << engine::Application::commit()
                  << "\nbuild id " << (id.empty() ? "none" : id) << "\nsettings format "
                  << engine::SettingsMigration::currentFormat() << "\n";
        return 0;
    }
    // From here on every line counts for --until-log, and the wall limit's clock runs.
    RunEnd runEnd(o.untilLog, o.wallLimit);

    // Opened before the data folder is locked, so that a refusal there reaches the file as well.
    if (!o.logFile.empty() && !engine::Log::SetFile(o.logFile)) {
        std::cerr << "puzzle: cannot open log file " << o.logFile << "\n";
        return 1;
    }
    // Has to precede the lock, the crash handler and the settings, which all ask for
    // persistentDataPath().
    if (!o.dataDir.empty()) engine::Application::SetPersistentDataPath(o.dataDir);
    // One game per data folder: two would each book rewards over the other's store. Printing the
    // settings only reads them and may look at a folder in use.
    if (std::string why; !o.printSettings &&
                         !engine::Application::LockDataFolder(engine::Application::persistentDataPath(), why)) {
        engine::Log::Error("puzzle: " + why + "; not starting a second one");
        return 3;
    }
    if (!o.printSettings) {
        // Crashes from here on leave a report; three early ones in a row make this a safe start.
        engine::CrashHandler::Install(engine::Application::persistentDataPath());
        engine::AddReportSecret(engine::NetConfig::WireKey());
        if (engine::CrashHandler::safeModeAtStart()) {
            engine::Application::SetSafeMode(true);
            engine::vendor::HouseAdsSettings ads;
            // The configured settings are loaded first and only the fill rate is replaced, so the
            // other values stay as they were set.
            engine::vendor::HouseAdsSettings::Load(engine::vendor::HouseAds::settingsPath(), ads);
            ads.fillRate = 0;  // no ad fills, so none shows
            engine::vendor::HouseAds::SetSettings(ads);
            engine::Log::Warning("puzzle: safe mode: no ads this run");
        }
    }
    // In a normal run the lock is already held here, so no second game is working on the same
    // store.
    engine::Settings::Open(engine::Application::persistentDataPath());
    if (o.autoplay) {
        // The self-player answers the privacy question before anything is sent, as a player would.
        engine::Privacy::Answer(o.autoplayConsent);
    }

    if (o.printSettings) {
        std::cout << engine::Settings::AllAsJson() << "\n";
        engine::Settings::Close();
        return 0;
    }

    if (!o.assetDirs.empty()) {
        // The given folders go in front and the existing roots behind: --assets-dir A --assets-dir
        // B searches A, then B, then the built-in ones. This comes before the scene check so that
        // a scene found only in A is accepted.
        std::vector<std::string> roots = o.assetDirs;
        for (const std::string& r : engine::Application::assetRoots()) roots.push_back(r);
        engine::Application::SetAssetRoots(std::move(roots));
    }

    // Checked before the display opens, so a misspelt name ends at once with 2. A template shown
    // alone does not use o.scene.
    if (o.showTemplate.empty() && !engine::SceneManager::SceneExists(o.scene)) {
        engine::Log::Error("puzzle: no scene named " + o.scene);
        engine::Settings::Close();
        return 2;
    }

    engine::DisplayOptions display;
    // A lint run is headless whatever else was asked for, and so has no window to fall back from.
    display.headless = o.headless || o.uiLint;
    display.screenshotDir = o.screenshotDir;
    display.screenshotEvery = static_cast<int>(o.screenshotEvery);
    if (o.windowScale) display.windowScale = static_cast<float>(*o.windowScale);
    if (!engine::Display::Init(display)) {
        // A headless start that failed has nothing simpler left to try.
        if (display.headless) {
            engine::Settings::Close();
            return 1;
        }
        // No display to open a window on: go on headless rather than not at all.
        engine::Log::Warning("puzzle: no window could be opened; running headless");
        display.headless = true;
        if (!engine::Display::Init(display)) {
            engine::Settings::Close();
            return 1;
        }
    }
    // Asked of the display after it has started, so the fallback above counts as headless too and
    // gets the fixed step.
    const bool headless = engine::Display::headless();
    engine::Application::SetHeadless(headless);
    // 0 stands for real time. A --fixed-dt value wins in both modes.
    double dt = o.fixedDt.value_or(headless ? 1.0 / 60.0 : 0.0);

    // Reports of earlier crashes: offered now, sent on a thread while the game starts.
    std::unique_ptr<engine::CrashReportSender> crashSender;
    // A lint run neither offers nor sends reports.
    if (!o.uiLint) {
        const std::vector<std::string> waiting = engine::CrashHandler::PendingReports();
        if (engine::OfferToSendCrashReports(waiting.size(), o.crashReports, !headless))
            crashSender = std::make_unique<engine::CrashReportSender>(waiting, engine::NetConfig::RedeemUrl() + "/crash");
    }

    if (o.uiLint) {
        // Steps the engine by itself, so it returns before the hooks, the watchdog and Engine::Run
        // below come into play.
        const int lintCode = uilint::Run(o.lint);
        engine::Display::Shutdown();
        engine::Engine::Shutdown();
        return lintCode;
    }
    if (!o.showTemplate.empty()) {
        // Shown right away, so a template that cannot be shown ends the program with 1 before the
        // first frame.
        if (!ShowTemplateStandalone(o.showTemplate, o.param)) {
            engine::Display::Shutdown();
            engine::Engine::Shutdown();
            return 1;
        }
    } else {
        engine::SceneManager::LoadScene(o.scene);  // performed at the start of the first frame
    }
    engine::FrameStats::Enable(o.frameStats);
    // Called only when the option was given, which lets an explicit 0 reach the engine. The 1.0 is
    // the second without input named in the help.
    if (o.idleFps) engine::Engine::SetIdlePacing(static_cast<int>(*o.idleFps), 1.0);
    // The hook refers to runEnd directly, which works because runEnd lives in main and outlasts
    // Engine::Run.
    if (runEnd.active()) engine::Engine::AddLateHook(runEnd.owner(), [&runEnd] { runEnd.Check(); });
    // A frame that does not end within 6 s leaves a hang report; the beat goes with `watched`.
    auto watchdog = std::make_unique<engine::Watchdog>(6.0);
    auto watched = std::make_shared<char>();
    // Holds a bare pointer to the watchdog, so this hook's owner has to be released before the
    // watchdog is destroyed, as happens after the run.
    engine::Engine::AddLateHook(engine::Owner(watched), [wd = watchdog.get(), crashTest = o.crashTest] {
        wd->Beat();
        // The scene loads at the start of the first frame, so by frame 10 it is running. The beat
        // comes first, which gives a hang test the full 6 s before it is reported.
        if (!crashTest.empty() && engine::Time::frameCount() >= 10) CrashOnPurpose(crashTest);
    });
    // Finish sees the code after the last frame and turns a 0 into kRunCutShort if awaited texts
    // are still missing.
    int code = runEnd.Finish(engine::Engine::Run(o.frames, dt));
    // Shutting down is no frame: the watch ends with the frames.
    watched.reset();
    watchdog.reset();
    // The watchdog is gone by now, so time spent printing cannot be taken for a hang.
    if (o.frameStats) PrintFrameStats();
    engine::Display::Shutdown();
    engine::Engine::Shutdown();
    // Waits after the display has shut down, so no window stays open while reports are still being
    // sent.
    if (crashSender) crashSender->Wait();
    // Noted after the shutdown and the sender are done, so a crash in either is not taken for a
    // clean exit.
    engine::CrashHandler::NoteCleanExit();
    engine::Log::SetFile("");
    return code;
}
