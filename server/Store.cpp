#include "Store.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/net/JsonText.h"

namespace server {

namespace {
bool TargetStartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

Engine EngineOf(const std::string& target) {
    if (TargetStartsWith(target, "postgresql://") || TargetStartsWith(target, "postgres://")) return Engine::Postgres;
    if (TargetStartsWith(target, "clickhouse://")) return Engine::ClickHouse;
    return Engine::Sqlite;
}

const char* EngineName(Engine e) {
    switch (e) {
        case Engine::Sqlite: return "sqlite";
        case Engine::Postgres: return "postgresql";
        case Engine::ClickHouse: return "clickhouse";
    }
    return "?";
}

std::string TargetForLog(const std::string& target) {
    if (EngineOf(target) == Engine::Sqlite) return target;
    // scheme://user:password@host...: keep the user, drop the password.
    auto scheme = target.find("://");
    auto at = target.find('@', scheme + 3);
    if (at == std::string::npos) return target;
    auto colon = target.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) return target;
    return target.substr(0, colon) + ":***" + target.substr(at);
}

std::unique_ptr<ReviewStorage> OpenReviewStorage(const std::string& target, std::string& error, int upTo,
                                                 bool existing) {
    switch (EngineOf(target)) {
        case Engine::Sqlite: return OpenSqliteReviews(target, error, upTo, existing);
        case Engine::Postgres: return OpenPostgresReviews(target, error, upTo, existing);
        case Engine::ClickHouse:
            error = "reviews are money: they need a transactional store (SQLite or PostgreSQL), not ClickHouse";
            return nullptr;
    }
    return nullptr;
}

std::unique_ptr<LogStorage> OpenLogStorage(const std::string& target, std::string& error, int upTo, bool readOnly) {
    switch (EngineOf(target)) {
        case Engine::Sqlite: return OpenSqliteLogs(target, error, upTo, readOnly);
        case Engine::Postgres: return OpenPostgresLogs(target, error, upTo, readOnly);
        case Engine::ClickHouse: return OpenClickHouseLogs(target, error, readOnly);
    }
    return nullptr;
}

bool SplitLogRecord(const std::string& recordJson, LogRow& row) {
    nlohmann::ordered_json rec;
    if (!engine::JsonText::Read(recordJson, rec) || !rec.is_object()) return false;
    auto member = [&](const char* key) {
        auto it = rec.find(key);
        return it != rec.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    row.event = member("ev");
    row.clientTs = member("clientTs");
    row.logIndex = member("logIndex");
    row.deviceId = member("deviceId");
    row.sessionId = member("sessionId");
    row.value = member("value");
    row.record = recordJson;
    return true;
}

std::string DefaultLogTarget(const std::string& reviewTarget) {
    if (EngineOf(reviewTarget) != Engine::Sqlite) return reviewTarget;
    const std::string ext = ".sqlite3";
    std::string base = reviewTarget;
    if (base.size() > ext.size() && base.compare(base.size() - ext.size(), ext.size(), ext) == 0)
        base.resize(base.size() - ext.size());
    return base + ".logs" + ext;
}

bool CreatePrivateFile(const std::string& path, std::string& error) {
    // Missing folders on the way are the store's own: owner only.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create folder " + dir + ": " + std::strerror(errno);
            return false;
        }
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    return true;
}

std::string NewReviewId() {
    unsigned char raw[12];
    if (RAND_bytes(raw, sizeof raw) != 1) return "";
    std::string id = "rv_";
    char hex[3];
    for (unsigned char b : raw) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        id += hex;
    }
    return id;
}

}  // namespace server
