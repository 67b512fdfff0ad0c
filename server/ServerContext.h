#pragma once
// What every route of the reference server shares: the wire key, the economy, the review store,
// the clock and the request log.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Economy.h"
#include "ReviewStore.h"

namespace server {

struct ServerContext {
    std::string wireKey;
    std::string dbPath;  // the --db target (reviews; other route files may share it)
    std::shared_ptr<const Economy> economy;
    ReviewStore reviews;
    // Unix milliseconds; tests may fix it.
    std::function<int64_t()> nowMillis;
    // The log store's part of /healthz (set by the log-collection routes).
    std::function<bool(std::string& error)> logHealth;
    // Receives one line per request (default: standard output).
    std::function<void(const std::string&)> log;

    int64_t NowMillis() const;
    void Log(const std::string& line);

private:
    std::mutex logMutex_;
};

// Adds a short remark to the log line of the request being handled (same thread). Control and
// non-ASCII bytes are escaped, so a remark never breaks the line; a remark is clipped.
void NoteRequest(const std::string& text);
// Device text for a log line or a refusal: escaped as NoteRequest does and clipped to `max`
// characters (then "...").
std::string ClipForLog(const std::string& text, size_t max = 64);
// Takes the remark of the current request ("" when none) and clears it.
std::string TakeRequestNote();

// First character + "***": enough to tell entries apart in a log without exposing them.
std::string MaskForLog(const std::string& value);

}  // namespace server
