#pragma once
// What every route of the reference server shares: the wire key, the economy, the review store,
// the clock and the request log.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Economy.h"
#include "ReviewStore.h"

namespace server {

// The encrypted configuration answers of one economy under one key.
struct EncodedConfig {
    std::shared_ptr<const Economy> economy;
    std::string wireKey;
    std::string open, closed;  // empty when the document could not be encrypted
};

struct ServerContext {
    ServerContext() = default;
    ~ServerContext();
    ServerContext(const ServerContext&) = delete;
    ServerContext& operator=(const ServerContext&) = delete;

    std::string wireKey;
    std::string dbPath;  // the --db target (reviews; other route files may share it)
    std::shared_ptr<const Economy> economy;
    ReviewStore reviews;
    // Unix milliseconds; tests may fix it.
    std::function<int64_t()> nowMillis;
    // Limits of the analytics route and store (rate per device, retention, size budget).
    LogPolicy logPolicy;
    // The log store's part of /healthz (set by the log-collection routes).
    std::function<bool(std::string& error)> logHealth;
    // Receives one line per request, in order, on the calling thread (default: standard output,
    // written by a thread of this context so a request never waits on the pipe).
    std::function<void(const std::string&)> log;

    int64_t NowMillis() const;
    void Log(const std::string& line);
    // Writes every line logged so far to standard output before it returns.
    void FlushLog();

    // The encrypted answers of `eco` under the wire key, made on first use; none without `eco`.
    std::shared_ptr<const EncodedConfig> EncodedConfigAnswers(const std::shared_ptr<const Economy>& eco);

private:
    void WriteLoop();
    void WritePending();

    std::mutex logMutex_;  // order of `log` calls; guards pending_, stopWriter_
    std::condition_variable wake_;
    std::string pending_;
    bool stopWriter_ = false;
    bool writerIdle_ = false;  // waiting for a line: the next line wakes it
    std::thread writer_;
    std::mutex writeMutex_;  // one batch at a time reaches the output, in order

    std::mutex encodedMutex_;
    std::shared_ptr<const EncodedConfig> encoded_;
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
