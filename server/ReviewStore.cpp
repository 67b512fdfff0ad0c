#include "ReviewStore.h"
#include "Sqlite.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <cstdio>

namespace server {

namespace {



const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reviews ("
    " review_id TEXT PRIMARY KEY,"
    " request_hash TEXT NOT NULL UNIQUE,"
    " created_at INTEGER NOT NULL,"
    " game_id TEXT, package_name TEXT, device_id TEXT, idfa TEXT,"
    " email TEXT, paypal_account TEXT, item_name TEXT, item_currency TEXT,"
    " amount REAL, item_value REAL, achievement TEXT);";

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

}  // namespace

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

ReviewStore::~ReviewStore() {
    if (db_) sqlite3_close(db_);
}

bool ReviewStore::Open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    return OpenSqliteStore(path, kSchema, db_, error);
}

std::optional<ReviewRecord> ReviewStore::FindLocked(const std::string& hash) {
    if (!db_) return std::nullopt;
    SqlStatement st(db_, "SELECT review_id, created_at FROM reviews WHERE request_hash = ?1");
    if (!st) return std::nullopt;
    st.Text(1, hash);
    if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
    ReviewRecord r;
    r.reviewId = st.ColText(0);
    r.timestamp = sqlite3_column_int64(st.s, 1);
    r.requestHash = hash;
    return r;
}

std::optional<ReviewRecord> ReviewStore::FindByHash(const std::string& hash) {
    std::lock_guard<std::mutex> lock(mutex_);
    return FindLocked(hash);
}

std::optional<ReviewRecord> ReviewStore::Insert(ReviewRecord r, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) {
        error = "review store is not open";
        return std::nullopt;
    }
    if (auto earlier = FindLocked(r.requestHash)) return earlier;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r.reviewId = NewReviewId();
        if (r.reviewId.empty()) {
            error = "no random source for review ids";
            return std::nullopt;
        }
        SqlStatement st(db_,
                "INSERT INTO reviews (review_id, request_hash, created_at, game_id, package_name, device_id, idfa,"
                " email, paypal_account, item_name, item_currency, amount, item_value, achievement)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
        if (!st) {
            error = sqlite3_errmsg(db_);
            return std::nullopt;
        }
        st.Text(1, r.reviewId);
        st.Text(2, r.requestHash);
        st.Int(3, r.timestamp);
        st.Text(4, r.gameId);
        st.Text(5, r.packageName);
        st.Text(6, r.deviceId);
        st.Text(7, r.idfa);
        st.Text(8, r.email);
        st.Text(9, r.paypalAccount);
        st.Text(10, r.itemName);
        st.Text(11, r.itemCurrency);
        st.Real(12, r.amount);
        st.Real(13, r.itemValue);
        st.Text(14, r.achievement);
        int rc = sqlite3_step(st.s);
        if (rc == SQLITE_DONE) return r;
        if (rc != SQLITE_CONSTRAINT) {
            error = sqlite3_errmsg(db_);
            return std::nullopt;
        }
        // A clash on the review id: draw again. A clash on the hash cannot happen under the lock.
    }
    error = "could not draw a unique review id";
    return std::nullopt;
}

int64_t ReviewStore::Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) return 0;
    SqlStatement st(db_, "SELECT COUNT(*) FROM reviews");
    if (!st || sqlite3_step(st.s) != SQLITE_ROW) return 0;
    return sqlite3_column_int64(st.s, 0);
}

}  // namespace server
