// Passwords, tokens, the sign-in throttle and the operator commands of the console.
#include <sodium.h>

#include <algorithm>
#include <ctime>
#include <istream>
#include <ostream>
#include <semaphore>

#include "console/Console.h"

namespace server::console {

namespace {

// Each check takes 64 MiB for a moment: a few at once, the rest wait their turn.
std::counting_semaphore<4> gHashing(4);

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

std::string HashPassword(const std::string& password) {
    if (!SodiumReady()) return "";
    char out[crypto_pwhash_STRBYTES];
    gHashing.acquire();
    const int rc = crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                     crypto_pwhash_MEMLIMIT_INTERACTIVE);
    gHashing.release();
    return rc == 0 ? std::string(out) : std::string();
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
    if (!SodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    gHashing.acquire();
    const int rc = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size());
    gHashing.release();
    return rc == 0;
}

std::string RandomToken() {
    if (!SodiumReady()) return "";
    unsigned char bytes[32];  // 256 bits
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

std::string TokenKey(const std::string& token) {
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

bool SameSecret(const std::string& a, const std::string& b) {
    return !a.empty() && a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool ValidOperatorName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-' || c == '@';
    });
}

int64_t SignInThrottle::WaitFor(const std::string& name, int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = names_.find(name);
    if (it == names_.end() || it->second.until <= now) return 0;
    return it->second.until - now;
}

void SignInThrottle::Failed(const std::string& name, int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Names nobody tried for a while are forgotten, so made-up names cannot fill the memory.
    if (names_.size() >= 100000)
        for (auto it = names_.begin(); it != names_.end();)
            it = it->second.until + p_.lockSeconds < now ? names_.erase(it) : std::next(it);
    if (names_.size() >= 100000) names_.clear();
    Entry& e = names_[name];
    ++e.failures;
    if (e.failures >= p_.lockFailures) {
        e.until = now + p_.lockSeconds;
    } else if (e.failures >= p_.freeFailures) {
        const int doublings = std::min(e.failures - p_.freeFailures, 20);
        e.until = now + std::min(p_.firstWaitSeconds << doublings, p_.maxWaitSeconds);
    }
}

void SignInThrottle::Succeeded(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    names_.erase(name);
}

int AddOperatorCommand(const std::string& dbTarget, const std::string& name, const std::string& role,
                       std::istream& in, std::ostream& out, std::ostream& err) {
    if (!ValidOperatorName(name)) {
        err << "puzzle-server: an operator name is 1 to 64 letters, digits, '.', '_', '-' or '@'\n";
        return 2;
    }
    if (role != "approver" && role != "viewer") {
        err << "puzzle-server: --role is approver or viewer\n";
        return 2;
    }
    if (EngineOf(dbTarget) == Engine::ClickHouse) {
        err << "puzzle-server: operators are kept in the review store; --db names it\n";
        return 2;
    }
    std::string password;
    std::getline(in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.size() < 8 || password.size() > 1024) {
        err << "puzzle-server: the password (first line of standard input) needs 8 to 1024 bytes\n";
        return 2;
    }
    const std::string hash = HashPassword(password);
    std::fill(password.begin(), password.end(), '\0');
    if (hash.empty()) {
        err << "puzzle-server: cannot hash the password\n";
        return 1;
    }
    std::string error;
    auto store = OpenReviewStorage(dbTarget, error);
    if (!store) {
        err << "puzzle-server: cannot open " << TargetForLog(dbTarget) << ": " << error << "\n";
        return 1;
    }
    const bool existed = store->FindOperator(name, error).has_value();
    if (!store->PutOperator(OperatorEntry{name, role, hash, static_cast<int64_t>(std::time(nullptr))}, error)) {
        err << "puzzle-server: cannot store the operator: " << error << "\n";
        return 1;
    }
    out << "operator " << name << " " << (existed ? "updated" : "added") << " (" << role << ")\n";
    return 0;
}

int RemoveOperatorCommand(const std::string& dbTarget, const std::string& name, std::ostream& out,
                          std::ostream& err) {
    std::string error;
    auto store = OpenReviewStorage(dbTarget, error);
    if (!store) {
        err << "puzzle-server: cannot open " << TargetForLog(dbTarget) << ": " << error << "\n";
        return 1;
    }
    if (!store->RemoveOperator(name, error)) {
        if (!error.empty()) {
            err << "puzzle-server: cannot remove the operator: " << error << "\n";
            return 1;
        }
        err << "puzzle-server: no operator " << (ValidOperatorName(name) ? name : std::string("of that name")) << "\n";
        return 1;
    }
    out << "operator " << name << " removed; their sessions end at their next request\n";
    return 0;
}

}  // namespace server::console
