/*
 * Passes review and device calls to the storage engine that Open picks, and answers with an error
 * (Count with 0) while no engine is open. Device notes go through an in-memory map first:
 * NoteDevice asks NotedRecently, writes to the engine when the map has no fresh entry, and updates
 * the map after the engine has accepted the write. A failed write is therefore tried again on the
 * next call. The map has its own mutex, but storage_ is read without a lock, so Open has to finish
 * before other threads call in.
 */
#include "ReviewStore.h"

#include <openssl/evp.h>

#include <cstdio>

namespace server {

std::string Sha256Hex(const std::string& text) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr) != 1) return "";
    std::string out;
    char hex[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", md[i]);
        out += hex;
    }
    return out;
}

ReviewStore::~ReviewStore() = default;

bool ReviewStore::Open(const std::string& target, std::string& error) {
    storage_ = OpenReviewStorage(target, error);
    return storage_ != nullptr;
}

std::optional<ReviewRecord> ReviewStore::FindByKey(const std::string& key, std::string& error) {
    if (!storage_) {
        error = "review store is not open";
        return std::nullopt;
    }
    return storage_->FindByKey(key, error);
}

ReviewStore::Result ReviewStore::Insert(ReviewRecord record) {
    if (!storage_) return Result{Outcome::Error, {}, "review store is not open"};
    return storage_->Insert(std::move(record));
}

int64_t ReviewStore::Count() { return storage_ ? storage_->Count() : 0; }

bool ReviewStore::NoteDevice(const std::string& deviceId, int64_t nowSeconds, std::string& error) {
    if (!storage_) {
        error = "review store is not open";
        return false;
    }
    if (NotedRecently(deviceId, nowSeconds)) return true;
    if (!storage_->NoteDevice(deviceId, nowSeconds, error)) return false;
    std::lock_guard<std::mutex> lock(seenMutex_);
    // The map is emptied when a new device would pass the limit. With a limit of 2 and A and B
    // held, noting A again keeps both, while noting C leaves C alone.
    if (seen_.size() >= remembered_ && !seen_.count(deviceId)) seen_.clear();  // forget them all, start over
    seen_[deviceId] = nowSeconds;
    return true;
}

bool ReviewStore::NotedRecently(const std::string& deviceId, int64_t nowSeconds) {
    constexpr int64_t kRewriteAfter = 3600;
    std::lock_guard<std::mutex> lock(seenMutex_);
    auto it = seen_.find(deviceId);
    // A device noted at 1000 still counts at 4599 and no longer at 4600. If the clock has gone
    // back before the noted time the entry does not count either, and the device is written again.
    return it != seen_.end() && nowSeconds - it->second < kRewriteAfter && nowSeconds >= it->second;
}

void ReviewStore::SetRememberedDevices(size_t limit) {
    std::lock_guard<std::mutex> lock(seenMutex_);
    remembered_ = limit > 0 ? limit : 1;
    if (seen_.size() > remembered_) seen_.clear();
}

size_t ReviewStore::RememberedDevices() {
    std::lock_guard<std::mutex> lock(seenMutex_);
    return seen_.size();
}

std::optional<bool> ReviewStore::KnownDevice(const std::string& deviceId, std::string& error) {
    if (!storage_) {
        error = "review store is not open";
        return std::nullopt;
    }
    return storage_->KnownDevice(deviceId, error);
}

bool ReviewStore::Ping(std::string& error) {
    if (!storage_) {
        error = "review store is not open";
        return false;
    }
    return storage_->Ping(error);
}

}  // namespace server
