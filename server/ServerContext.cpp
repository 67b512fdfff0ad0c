#include "ServerContext.h"

#include <chrono>
#include <cstdio>

namespace server {

namespace {
thread_local std::string t_note;
}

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
    t_note += text;
}

std::string TakeRequestNote() {
    std::string n = std::move(t_note);
    t_note.clear();
    return n;
}

std::string MaskForLog(const std::string& value) {
    if (value.empty()) return "";
    return value.substr(0, 1) + "***";
}

}  // namespace server
