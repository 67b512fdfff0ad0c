#include "ServerContext.h"

#include <chrono>
#include <cstdio>

#include "platform/net/WireCodec.h"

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

ServerContext::~ServerContext() {
    // The log store (and its retention thread, which logs here) goes while the rest is whole.
    logHealth = nullptr;
    {
        std::lock_guard<std::mutex> lock(logMutex_);
        stopWriter_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) writer_.join();
    FlushLog();
}

void ServerContext::Log(const std::string& line) {
    std::unique_lock<std::mutex> lock(logMutex_);
    if (log) {
        log(line);
        return;
    }
    // Lines queue up while the writer rests and go out together in one write.
    pending_.append(line).push_back('\n');
    if (!writer_.joinable() && !stopWriter_) writer_ = std::thread([this] { WriteLoop(); });
    const bool wake = writerIdle_;
    writerIdle_ = false;
    lock.unlock();
    if (wake) wake_.notify_one();
}

void ServerContext::WriteLoop() {
    // A write to a pipe per line cost the busy server a sixth of its time; a short rest after each
    // write lets a burst go out as one.
    constexpr auto kRest = std::chrono::milliseconds(5);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(logMutex_);
            writerIdle_ = pending_.empty();
            wake_.wait(lock, [this] { return stopWriter_ || !pending_.empty(); });
            writerIdle_ = false;
            if (pending_.empty() && stopWriter_) return;
        }
        WritePending();
        std::unique_lock<std::mutex> lock(logMutex_);
        wake_.wait_for(lock, kRest, [this] { return stopWriter_; });
    }
}

void ServerContext::WritePending() {
    std::lock_guard<std::mutex> order(writeMutex_);
    std::string batch;
    {
        std::lock_guard<std::mutex> lock(logMutex_);
        batch.swap(pending_);
    }
    if (batch.empty()) return;
    std::fwrite(batch.data(), 1, batch.size(), stdout);
    std::fflush(stdout);
}

void ServerContext::FlushLog() { WritePending(); }

std::shared_ptr<const EncodedConfig> ServerContext::EncodedConfigAnswers(const std::shared_ptr<const Economy>& eco) {
    if (!eco) return nullptr;
    {
        std::lock_guard<std::mutex> lock(encodedMutex_);
        if (encoded_ && encoded_->economy == eco && encoded_->wireKey == wireKey) return encoded_;
    }
    auto made = std::make_shared<EncodedConfig>();
    made->economy = eco;
    made->wireKey = wireKey;
    // The codec is deterministic, so the cached text is what encrypting each answer would give.
    made->open = engine::WireCodec::Encrypt(eco->OpenDocument(), wireKey).value_or("");
    made->closed = engine::WireCodec::Encrypt(eco->ClosedDocument(), wireKey).value_or("");
    std::lock_guard<std::mutex> lock(encodedMutex_);
    encoded_ = made;
    return made;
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
