#include "ServerContext.h"

#include <chrono>
#include <cstdio>

namespace server {

namespace {
thread_local std::string t_note;
constexpr size_t kNoteLimit = 600;

// `backslash`: escape it too (device text); notes keep the escapes already in them.
std::string Escape(const std::string& text, size_t max, bool backslash) {
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (out.size() >= max) {
            out += "...";
            break;
        }
        if (c == '\\' && backslash) {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}
}  // namespace

int64_t ServerContext::NowMillis() const {
    if (nowMillis) return nowMillis();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void ServerContext::Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex_);
    if (log) {
        log(line);
        return;
    }
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

void NoteRequest(const std::string& text) {
    if (!t_note.empty()) t_note += "; ";
    t_note += Escape(text, kNoteLimit, false);
}

std::string TakeRequestNote() {
    std::string n = std::move(t_note);
    t_note.clear();
    return n;
}

std::string ClipForLog(const std::string& text, size_t max) { return Escape(text, max, true); }

std::string MaskForLog(const std::string& value) {
    if (value.empty()) return "";
    return value.substr(0, 1) + "***";
}

}  // namespace server
