/*
 * Sorts uploaded crash reports into folders on disk, so that repeats of one crash are counted
 * together. The handler checks the size and the first line, derives the group from the report's
 * text alone, then updates that group's folder under one process-wide mutex. Frames are reduced to
 * signatures meant to stay the same between runs, and a hash over the signature lines names the
 * folder. The count lives in group.txt, so it carries on after a restart.
 */
#include "CrashRoutes.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ReviewStore.h"
#include "platform/core/Application.h"

namespace fs = std::filesystem;

namespace server {

namespace {

// Frames of the runtime and of the crash handler itself say nothing about where the game broke.
bool IsRuntimeFrame(const std::string& module, const std::string& function) {
    // Matches by prefix, so a versioned name such as libc.so.6 is caught too.
    for (const char* lib : {"libc.so", "libstdc++", "libgcc_s", "linux-vdso", "ld-linux", "libpthread", "libasan",
                            "libubsan", "libtsan"})
        if (module.rfind(lib, 0) == 0) return true;
    return function.find("engine::CrashHandler") != std::string::npos ||
           function.find("OnCrashSignal") != std::string::npos || function.find("OnTerminate") != std::string::npos ||
           function.find("OnHangSignal") != std::string::npos;
}

std::string Demangle(const std::string& name) {
    int status = 0;
    // The result is malloc'ed and must be freed here. For a name that is not a mangled C++ one,
    // such as main, the status is nonzero and the name is kept as it is.
    char* out = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string s = status == 0 && out ? out : name;
    std::free(out);
    return s;
}

// "path/module(symbol+0xoff)[0xaddr]" as "module!function", or "module+0xoff" without a symbol.
std::string FrameSignature(const std::string& line, bool& runtime) {
    runtime = false;
    const size_t open = line.find('(');
    const size_t close = line.find(')', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) return "";
    std::string module = line.substr(0, open);
    if (const size_t slash = module.rfind('/'); slash != std::string::npos) module = module.substr(slash + 1);
    const std::string inner = line.substr(open + 1, close - open - 1);
    const size_t plus = inner.rfind('+');
    const std::string symbol = plus == std::string::npos ? inner : inner.substr(0, plus);
    const std::string offset = plus == std::string::npos ? "" : inner.substr(plus + 1);
    const std::string function = symbol.empty() ? "" : Demangle(symbol);
    runtime = IsRuntimeFrame(module, function);
    // With a symbol the offset is dropped, so different instructions of one function give one
    // signature: bin/app(_ZN1a1bEv+0x1c)[0x5500] becomes app!a::b(), while bin/app(+0x1c)[0x5500]
    // becomes app+0x1c. The absolute address is left out because it can change with each load.
    return function.empty() ? module + "+" + offset : module + "!" + function;
}

std::string ReportFolder(const ServerContext& ctx) {
    const std::string& db = ctx.dbPath;
    if (db.empty() || db.find("://") != std::string::npos) return "crash-reports";
    const fs::path parent = fs::path(db).parent_path();
    return (parent.empty() ? fs::path("crash-reports") : parent / "crash-reports").string();
}

std::mutex g_crashMutex;  // one report at a time changes a group's folder
std::atomic<uint64_t> g_crashSerial{0};

}  // namespace

CrashGroup GroupOfCrashReport(const std::string& report) {
    CrashGroup g;
    std::istringstream in(report);
    std::string line, kind = "kind: ?", signal;
    bool inFrames = false;
    std::vector<std::string> frames;
    while (std::getline(in, line)) {
        if (!inFrames) {
            if (line.rfind("kind: ", 0) == 0) kind = line;
            else if (line.rfind("signal: ", 0) == 0) signal = line;
            else if (line == "frames:") inFrames = true;
            continue;
        }
        if (line.rfind("log (", 0) == 0 || line == "end") break;
        bool runtime = false;
        const std::string sig = FrameSignature(line, runtime);
        // Runtime frames are skipped before counting, so they do not use up any of the three
        // places.
        if (!sig.empty() && !runtime) frames.push_back(sig);
        if (frames.size() == 3) break;
    }
    g.signature.push_back(signal.empty() ? kind : kind + ", " + signal);
    if (frames.empty()) g.signature.push_back("(no frames of the program)");
    for (auto& f : frames) g.signature.push_back(f);
    std::string joined;
    for (auto& s : g.signature) joined += s + "\n";
    // Sixteen hex digits are 64 bits of the hash. A change to the signature text, even to its
    // punctuation, gives known crashes new folders.
    g.id = Sha256Hex(joined).substr(0, 16);
    return g;
}

Handler CrashReportHandler(ServerContext& ctx) {
    return [&ctx](const Request& req, Response& res) {
        const std::string& body = req.body;
        if (body.size() > kMaxCrashReportBytes) {
            NoteRequest("crash report refused: " + std::to_string(body.size()) + " bytes");
            res.status = 413;
            res.set_content("report too large\n", "text/plain");
            return;
        }
        if (body.rfind("puzzle crash report\n", 0) != 0) {
            NoteRequest("crash report refused: not a report");
            res.status = 400;
            res.set_content("not a crash report\n", "text/plain");
            return;
        }
        const CrashGroup group = GroupOfCrashReport(body);
        const fs::path dir = fs::path(ReportFolder(ctx)) / group.id;
        // Held to the end of the request: two reports that read the same old count would otherwise
        // both write the same new one.
        std::lock_guard<std::mutex> lock(g_crashMutex);
        std::error_code ec;
        // This overload reports failure through ec instead of throwing; ec is tested below.
        fs::create_directories(dir, ec);
        int count = 0;
        {
            std::ifstream in(dir / "group.txt");
            std::string first;
            // Skips the six characters of "count ", so "count 7" reads 7. A missing file leaves 0,
            // as for the first report of a group.
            if (std::getline(in, first) && first.rfind("count ", 0) == 0) count = std::atoi(first.c_str() + 6);
        }
        ++count;
        bool stored = false;
        // count already includes this report: number 50 is stored, number 51 is only counted.
        if (count <= kMaxReportsPerGroup) {
            // The serial keeps two reports of the same millisecond from sharing a file name.
            const std::string name = std::to_string(ctx.NowMillis()) + "-" + std::to_string(g_crashSerial.fetch_add(1)) + ".txt";
            stored = engine::WriteFile((dir / name).string(), body);
        }
        std::string summary = "count " + std::to_string(count) + "\n";
        for (const std::string& s : group.signature) summary += s + "\n";
        if (ec || !engine::WriteFile((dir / "group.txt").string(), summary)) {
            NoteRequest("crash report not kept: cannot write " + dir.string());
            res.status = 500;
            res.set_content("cannot keep the report\n", "text/plain");
            return;
        }
        NoteRequest("crash report in group " + group.id + " (" + std::to_string(count) + ")");
        nlohmann::json answer = {{"group", group.id}, {"count", count}, {"stored", stored}};
        res.set_content(answer.dump() + "\n", "application/json");
    };
}

}  // namespace server
