/*
 * Runs the redeem server inside the test process and talks to it over HTTP as a device would, with
 * encrypted JSON bodies. Each case starts a server on its own database file, posts configuration
 * requests or submissions built by small helpers, and then checks the answer, the stored row and
 * the log lines. Some cases stop the server to read the file or the complete log, or start it
 * again on the same file to see what survives. The server borrows the context, so it is always
 * torn down first, while the directory and the collected log lines outlive both.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "RedeemServer.h"
#include "platform/net/JsonText.h"
#include "platform/net/WireCodec.h"
#include "support/SyncCountingVfs.h"
#include "support/TestEngine.h"

using OJson = nlohmann::ordered_json;

namespace {

// Shared by the server and the helpers, so a body made with any other key stands for a sender the
// server cannot read.
const std::string kKey = "0123456789abcdef";
// The clock is fixed and has 123 ms past the full second, so a test can tell milliseconds from
// seconds: a review's time is 1704067200, this value divided by 1000 and cut.
constexpr int64_t kNowMs = 1704067200123;

// One in-process server per case, on a free port of 127.0.0.1, with its own database.
class Routes : public ::testing::Test {
protected:
    // The directory and logLines are not touched by StopServer(), so a second Start() finds the
    // same database, and the log runs on across both servers.
    testsupport::TempDir dir;
    std::unique_ptr<server::ServerContext> ctx;
    std::unique_ptr<server::RedeemServer> srv;
    // Guards logLines: the server writes its lines from its own threads while the test reads them.
    std::mutex logMutex;
    std::vector<std::string> logLines;

    void SetUp() override { Start(); }
    void TearDown() override { StopServer(); }

    // May be called again after StopServer(). The context is complete before the server is built
    // on it, because the server keeps working with that object and requests can arrive as soon as
    // the thread runs.
    void Start() {
        ctx = std::make_unique<server::ServerContext>();
        ctx->wireKey = kKey;
        std::string error;
        ctx->economy = server::Economy::Load(server::ServerOptions::DefaultEconomyPath(), error);
        ASSERT_TRUE(ctx->economy) << error;
        ASSERT_TRUE(ctx->reviews.Open(dir / "reviews.sqlite3", error)) << error;
        ctx->nowMillis = [] { return kNowMs; };
        ctx->log = [this](const std::string& l) {
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(l);
        };
        srv = std::make_unique<server::RedeemServer>(*ctx);
        // Port 0 lets the system choose a free one, so test runs can go side by side. Binding
        // comes before the thread starts, so port() is valid for the first client.
        ASSERT_TRUE(srv->Bind(0, error)) << error;
        srv->StartThread();
    }
    // The server goes first because it refers to the context. Tests call this to wait for lines
    // logged after an answer; TearDown() then calls it once more, which does nothing, as both
    // pointers are already empty.
    void StopServer() {
        srv.reset();
        ctx.reset();
    }

    // Sends the body just as given, for tests that need an unreadable one or the bare status. The
    // result is false only when no HTTP answer came; a 400 or 503 is still a result.
    httplib::Result Raw(const std::string& path, const std::string& body) {
        httplib::Client c("127.0.0.1", srv->port());
        return c.Post(path.c_str(), body, "text/plain");
    }
    // Encrypts `body`, posts it and decrypts the answer.
    OJson Call(const std::string& path, const OJson& body, int* status = nullptr) {
        auto res = Raw(path, engine::WireCodec::Encrypt(engine::JsonText::Write(body), kKey).value());
        EXPECT_TRUE(res);
        // Goes on without an answer only as far as a null document: the EXPECT has already
        // recorded the failure, and reading res below would be invalid.
        if (!res) return nullptr;
        if (status) *status = res->status;
        auto plain = engine::WireCodec::Decrypt(res->body, kKey);
        EXPECT_TRUE(plain) << res->body;
        OJson j;
        // `plain` is tested first, so a body that did not decrypt is reported and not
        // dereferenced.
        EXPECT_TRUE(plain && engine::JsonText::Read(*plain, j)) << plain.value_or("");
        return j;
    }
    // One text column of the review `reviewId`, read from the file itself.
    std::string Column(const std::string& reviewId, const char* column) {
        // Opens its own read-only connection beside the running server, so it sees what was really
        // committed. "<no row>" keeps a missing review apart from an empty or NULL column, both of
        // which read as "".
        sqlite3* db = nullptr;
        std::string out = "<no row>";
        if (sqlite3_open_v2((dir / "reviews.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            // A column name cannot be a bound parameter, so it is put into the text; it comes from
            // the tests themselves. The review id is bound.
            std::string sql = std::string("SELECT ") + column + " FROM reviews WHERE review_id = ?1";
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, reviewId.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW) {
                    // SQLite turns integers into text here, which is why cents are compared as
                    // "17135". The text is copied into `out` before the statement is finalized,
                    // since the pointer dies with it.
                    const unsigned char* t = sqlite3_column_text(st, 0);
                    out = t ? reinterpret_cast<const char*>(t) : "";
                }
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
    // The server logs a request after its answer went out: wait a little for the line.
    bool LogHas(const std::string& text) {
        // Up to 200 tries of 10 ms, so about two seconds before the line counts as missing. No
        // lock is held while sleeping, or the server could not add the line.
        for (int i = 0; i < 200; ++i) {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Builds a copy under the lock, so callers can search it while the server goes on logging.
    std::string Log() {
        std::lock_guard<std::mutex> lock(logMutex);
        std::string s;
        for (auto& l : logLines) s += l + "\n";
        return s;
    }
};

OJson Device(const std::string& channel = "Organic") {
    return OJson{{"gameId", "puzzle"}, {"system", "android"}, {"packageName", "com.vorelle.picturepuzzle"},
                 {"deviceId", "dev-42"}, {"idfa", "ad-7"}, {"channel", channel}};
}

// A negative itemValue means "the same as the amount". The total is passed as text because the
// device reports its counts as strings. With the defaults the body is accepted from 100 coin
// upwards, and each refusal test spoils one part of it. The ordered JSON type keeps the keys in
// place, so equal arguments give equal bytes, which the repeat tests need.
OJson Submission(double amount, const std::string& total, const std::string& item = "AllAmount",
                 double itemValue = -1, const std::string& email = "player@example.com",
                 const std::string& currency = "coin") {
    OJson cash{{"amount", amount}, {"paypalAccount", email}, {"email", email}, {"itemName", item},
               {"itemValue", itemValue < 0 ? amount : itemValue}, {"itemCurrency", currency}};
    // The counts the first item's conditions ask for (they apply to the whole balance too).
    OJson ach{{"KOV_open_times", "3"}, {"KOV_cash_amount_" + currency, total}, {"KOV_active_day", "3"},
              {"KOV_cp_level", "20"}};
    return OJson{{"gameId", "puzzle"}, {"packageName", "com.vorelle.picturepuzzle"}, {"system", "android"},
                 {"deviceId", "dev-42"}, {"idfa", "ad-7"}, {"cashInfo", cash}, {"achievement", ach}};
}

// Works on a copy and sets a top-level key only. To change a nested field, the inner object is
// rebuilt with With() and then put back under its own key.
OJson With(OJson body, const std::string& key, const OJson& value) {
    body[key] = value;
    return body;
}

// A count that is absent is read as 0, so the refusals say "0 of 7" and "0 of 3".
OJson NoCounts(OJson body) {
    body["achievement"].erase("KOV_active_day");
    body["achievement"].erase("KOV_cp_level");
    return body;
}

// The device counts an item's conditions look at.
OJson Reached(OJson body, int activeDays, int level, int videos = 0) {
    // The counts are written as strings, in the form the device uses.
    body["achievement"]["KOV_active_day"] = std::to_string(activeDays);
    body["achievement"]["KOV_cp_level"] = std::to_string(level);
    body["achievement"]["KOV_show_ad_number"] = std::to_string(videos);
    return body;
}

TEST_F(Routes, ASubmittedAmountIsKeptInCentsRoundedHalfAwayFromZero) {
    struct Case {
        double amount;
        const char* total;  // the device's float total, as its digits
        const char* cents;  // stored; nullptr: refused with `refusal`
        const char* refusal;
    };
    // The amount is compared with the total rounded to cents: 171.347 becomes 17135, so a claim of
    // 171.35 matches and 171.36 or 171.34 does not. Large totals get more room, because a 32-bit
    // float near 123456 moves in steps of 1/128, about 0.008, and cannot name each cent. 99.994
    // rounds to 9999 cents, one short of the price, while 99.999 reaches 10000.
    const Case cases[] = {
        {171.347, "171.347", "17135", nullptr},  // more digits than cents: nearest, not cut
        {171.345, "171.345", "17135", nullptr},
        {171.344, "171.344", "17134", nullptr},
        {100.005, "100.005", "10001", nullptr},  // 100.005 * 100 is 10000.4999... in binary
        {99.999, "99.999", "10000", nullptr},    // rounds to the price
        {171.35, "171.347", "17135", nullptr},   // the device's own whole cents of its total
        {123456.79, "123456.78", "12345679", nullptr},  // a float total cannot hold these cents
        {99.994, "99.994", nullptr, "price not reached"},
        {171.36, "171.347", nullptr, "amount does not match the cash total"},
        {171.34, "171.347", nullptr, "amount does not match the cash total"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // Each case uses a device of its own, since a device with an open review in this currency
        // would be refused for that reason instead.
        const std::string device = "dev-cents-" + std::to_string(++n);
        OJson a = Call("/submitV2", With(Submission(c.amount, c.total), "deviceId", device));
        if (!c.cents) {
            EXPECT_FALSE(a["isSuccess"].get<bool>()) << a.dump();
            // Compared in full, so a refusal for another reason does not pass.
            EXPECT_EQ(a["msg"], c.refusal);
            continue;
        }
        ASSERT_TRUE(a["isSuccess"].get<bool>()) << a.dump();
        const std::string id = a["data"]["reviewId"].get<std::string>();
        EXPECT_EQ(Column(id, "amount_cents"), c.cents);
        EXPECT_EQ(Column(id, "item_value_cents"), c.cents);
        // The answer names the stored amount, which the device books.
        EXPECT_EQ(a["data"]["amount"].get<double>(), std::stod(c.cents) / 100.0);
    }
}

}  // namespace

TEST_F(Routes, ConfigAnswersTheEncryptedEconomyAndHonoursAccessRules) {
    int status = 0;
    OJson doc = Call("/mulitConfigV2", Device(), &status);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(doc["isSuccess"].get<bool>());
    EXPECT_EQ(doc["data"]["mulit_currency"][0]["currency"], "coin");
    // The line is awaited before the next check; otherwise a device id could seem absent only
    // because nothing had been logged yet.
    EXPECT_TRUE(LogHas("POST /mulitConfigV2 200")) << Log();
    EXPECT_EQ(Log().find("dev-42"), std::string::npos) << "device ids are masked in the log";

    std::string error;
    // The economy is replaced in the running server and applies from the next request on. Only the
    // channel listed as false is closed; "Organic" is not listed and stays open.
    ctx->economy = server::Economy::Parse(
        R"({"access":{"channels":{"Blocked":false}},"mulit_currency":[{"currency":"coin","is_float":true,"item_configs":[],
            "pop_rules":[],"cash_rule":{"name":"cost_total","params":[[0,1,2]]}}]})", error);
    ASSERT_TRUE(ctx->economy) << error;
    EXPECT_FALSE(Call("/mulitConfigV2", Device("Blocked"))["isSuccess"].get<bool>());
    EXPECT_TRUE(Call("/mulitConfigV2", Device("Organic"))["isSuccess"].get<bool>());
}

// The answer is encrypted once per economy: every device must still get exactly the bytes of its
// own document, also after the economy is replaced.
TEST_F(Routes, ConfigAnswerIsTheEncryptionOfTheDevicesOwnDocument) {
    std::string error;
    // Differs from the first in currency and access, so an answer kept from the wrong economy
    // shows up as different bytes.
    auto second = server::Economy::Parse(
        R"({"access":{"channels":{"Blocked":false}},"mulit_currency":[{"currency":"gem","is_float":false,"item_configs":[],
            "pop_rules":[],"cash_rule":{"name":"cost_total","params":[[0,1,2]]}}]})", error);
    ASSERT_TRUE(second) << error;
    struct Case {
        std::shared_ptr<const server::Economy> economy;
        std::string channel;
        bool open;
    };
    // The order matters: a repeat, a change of economy, a closed channel between two open ones,
    // then the first economy again. A cache that ignored the economy or the access decision would
    // fail at one of these changes.
    const Case cases[] = {
        {ctx->economy, "Organic", true}, {ctx->economy, "Organic", true},  // the second from the cache
        {second, "Organic", true},       {second, "Blocked", false},
        {second, "Organic", true},       {ctx->economy, "Organic", true},  // back to the first
    };
    for (const Case& c : cases) {
        ctx->economy = c.economy;
        const std::string plain = engine::JsonText::Write(Device(c.channel));
        auto res = Raw("/mulitConfigV2", engine::WireCodec::Encrypt(plain, kKey).value());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        const std::string& doc = c.open ? c.economy->OpenDocument() : c.economy->ClosedDocument();
        // Compares the encrypted bytes themselves. This works because encrypting the same text
        // with the same key gives the same result each time.
        EXPECT_EQ(res->body, engine::WireCodec::Encrypt(doc, kKey).value()) << c.channel;
    }
}

TEST_F(Routes, BodiesItCannotReadGet400AndTheServerGoesOn) {
    // Each body fails at a different depth: nothing there, not base64, the wrong key, decrypted
    // but not JSON, JSON but not an object, and 200 unclosed brackets that strain a recursive
    // parser.
    const std::string cases[] = {
        "",
        "garbage that is not base64!",
        engine::WireCodec::Encrypt("{\"a\":1}", "fedcba9876543210").value(),  // another key
        engine::WireCodec::Encrypt("not json", kKey).value(),
        engine::WireCodec::Encrypt("[1,2,3]", kKey).value(),
        engine::WireCodec::Encrypt(std::string(200, '['), kKey).value(),
    };
    for (const auto& body : cases)
        for (const char* path : {"/mulitConfigV2", "/submitV2"}) {
            auto res = Raw(path, body);
            ASSERT_TRUE(res) << path;
            EXPECT_EQ(res->status, 400) << path << " " << body.substr(0, 30);
        }
    // A proper request afterwards shows that none of the twelve bad ones took the server down.
    EXPECT_TRUE(Call("/mulitConfigV2", Device())["isSuccess"].get<bool>());
}

TEST_F(Routes, TimestampIsIntegerMilliseconds) {
    httplib::Client c("127.0.0.1", srv->port());
    auto res = c.Get("/timestamp");
    ASSERT_TRUE(res);
    OJson j;
    ASSERT_TRUE(engine::JsonText::Read(res->body, j));
    // The type is checked on its own because get<int64_t>() would also accept a floating-point
    // number and convert it.
    ASSERT_TRUE(j["timestamp"].is_number_integer());
    EXPECT_EQ(j["timestamp"].get<int64_t>(), kNowMs);
}

TEST_F(Routes, AcceptedSubmissionIsStoredAndARepeatGetsTheSameReview) {
    OJson a = Call("/submitV2", Submission(120.5, "120.5"));
    ASSERT_TRUE(a["isSuccess"].get<bool>()) << a.dump();
    std::string id = a["data"]["reviewId"].get<std::string>();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(a["data"]["timestamp"].get<int64_t>(), kNowMs / 1000);
    EXPECT_EQ(ctx->reviews.Count(), 1);

    // The body carries no submission id, so the repeat is recognised by its content: same keys,
    // same order, same values.
    OJson again = Call("/submitV2", Submission(120.5, "120.5"));
    EXPECT_EQ(again["data"]["reviewId"], id);
    EXPECT_EQ(ctx->reviews.Count(), 1);
    // Another device, because dev-42 already has an open review and would be refused a second one.
    OJson other = Call("/submitV2", With(Submission(130, "130"), "deviceId", "dev-43"));
    EXPECT_NE(other["data"]["reviewId"], id);
    EXPECT_EQ(ctx->reviews.Count(), 2);

    // The repeat is recognised after a restart too.
    StopServer();
    // The new context opens the same file, so the answer below can only come from the stored
    // review. The log still holds the lines of the first server, and the check for the mail
    // address covers both.
    Start();
    EXPECT_EQ(Call("/submitV2", Submission(120.5, "120.5"))["data"]["reviewId"], id);
    EXPECT_EQ(ctx->reviews.Count(), 2);
    EXPECT_EQ(Log().find("player@example.com"), std::string::npos) << "no mail address in the log";
}

TEST_F(Routes, RefusesSubmissionsThatDoNotAddUp) {
    struct Case {
        OJson body;
        const char* msgPart;
    };
    OJson noCash = Submission(150, "150");
    noCash.erase("cashInfo");
    OJson noTotal = Submission(150, "150");
    noTotal["achievement"].erase("KOV_cash_amount_coin");
    OJson textAmount = Submission(150, "150");
    textAmount["cashInfo"]["amount"] = "150";
    // The wrong price and the unreached price of the 300 item are reported although the default
    // counts (3 days, level 20) would not meet its conditions either, so the amounts are checked
    // before the counts.
    const Case cases[] = {
        {Submission(150, "150", "AllAmount", -1, "player@example.com", "gold"), "unknown currency"},
        {Submission(150, "150", "AllAmount", -1, "not-a-mail"), "mail"},
        {Submission(150, "150", "AllAmount", -1, std::string(300, 'a') + "@example.com"), "mail"},
        {Submission(150, "149.9"), "does not match the cash total"},
        {Submission(99.5, "99.5"), "price not reached"},
        {Submission(150, "150", "AllAmount", 120), "item value"},
        {Submission(400, "400", "PayPal300", 250), "item value does not match the price"},
        {Submission(250, "250", "PayPal300", 300), "price not reached"},
        {Submission(400, "400", "PayPal999", 999), "unknown item"},
        {Submission(0, "0"), "above 0"},
        {noCash, "cashInfo"},
        {noTotal, "no cash total"},
        {textAmount, "amount must be a number"},
    };
    for (const auto& c : cases) {
        OJson a = Call("/submitV2", c.body);
        EXPECT_FALSE(a["isSuccess"].get<bool>()) << c.body.dump();
        EXPECT_NE(a["msg"].get<std::string>().find(c.msgPart), std::string::npos) << a["msg"] << " wanted " << c.msgPart;
    }
    // A refusal must not leave a row behind, as an open one would block the device's next
    // submission.
    EXPECT_EQ(ctx->reviews.Count(), 0);
    // The same item goes through once price, balance and counts are right, so the refusals above
    // were not caused by the item itself.
    EXPECT_TRUE(Call("/submitV2", Reached(Submission(400, "400", "PayPal300", 300), 7, 60))["isSuccess"].get<bool>());
}

TEST_F(Routes, DeviceTextIsStoredAsDataNeverAsSql) {
    // Ends a string literal and adds a statement, so it would change the database if it were
    // pasted into the SQL text. It must come back byte for byte, with the table still there.
    std::string evil = "x'); DROP TABLE reviews; --";
    OJson body = Submission(150, "150");
    body["idfa"] = evil;
    body["deviceId"] = evil;
    ASSERT_TRUE(Call("/submitV2", body)["isSuccess"].get<bool>());
    EXPECT_EQ(ctx->reviews.Count(), 1);
    StopServer();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "reviews.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT idfa, device_id FROM reviews", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), evil);
    EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), evil);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(Routes, ParallelIdenticalSubmissionsShareOneReview) {
    // Encrypted once, so the eight threads send the same bytes and no JSON work is shared between
    // them.
    std::string body = engine::WireCodec::Encrypt(engine::JsonText::Write(Submission(150, "150")), kKey).value();
    // Sized before the threads start: each writes only its own element, so no lock is needed. A
    // thread that fails leaves its element empty.
    std::vector<std::string> ids(8);
    // One request before the threads: the HTTP client builds its parser's statics here, ordered
    // before every thread, so the race looked for is the server's.
    ASSERT_TRUE(Raw("/timestamp", ""));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&, i] {
            auto res = Raw("/submitV2", body);
            if (!res) return;
            OJson j;
            if (engine::JsonText::Read(engine::WireCodec::Decrypt(res->body, kKey).value_or(""), j))
                ids[i] = j["data"]["reviewId"].get<std::string>();
        });
    for (auto& t : threads) t.join();
    // Equal to the first, and the first not empty, means that all eight requests were answered
    // with the one review.
    for (auto& id : ids) EXPECT_EQ(id, ids[0]);
    EXPECT_FALSE(ids[0].empty());
    EXPECT_EQ(ctx->reviews.Count(), 1);
}

TEST_F(Routes, AReviewIsKeyedOnItsSubmissionIdAndItsAnswerNamesIt) {
    // The submission id is chosen by the sender and comes back in the answer, so a device can tell
    // which of its requests the review belongs to.
    OJson first = With(Submission(150.5, "150.5"), "submissionId", "a1b2-c3");
    OJson a = Call("/submitV2", first);
    ASSERT_TRUE(a["isSuccess"].get<bool>()) << a.dump();
    EXPECT_EQ(a["data"]["submissionId"], "a1b2-c3");
    EXPECT_EQ(a["data"]["amount"].get<double>(), 150.5);
    EXPECT_EQ(a["data"]["currency"], "coin");
    std::string id = a["data"]["reviewId"].get<std::string>();
    EXPECT_EQ(Column(id, "amount_cents"), "15050");

    // The same bytes again: the same review, however often.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Call("/submitV2", first)["data"]["reviewId"], id);
    // The same id on another body is not that review.
    OJson changed = first;
    // One count differs, so the content no longer matches what was stored under this id. Answering
    // with the old review would confirm something the device did not send, and a second review
    // would break the one-to-one link.
    changed["achievement"]["KOV_open_times"] = "4";
    OJson r = Call("/submitV2", changed);
    EXPECT_FALSE(r["isSuccess"].get<bool>());
    EXPECT_EQ(r["msg"], "submission id was already used for another request");
    EXPECT_EQ(ctx->reviews.Count(), 1);
}

TEST_F(Routes, RefusesWhatTheItemTheFieldsOrAnOpenReviewDoNotAllow) {
    struct Case {
        const char* name;
        OJson body;
        const char* msgPart;
    };
    // Meets each condition of the 300 item, so a case that changes one field of it can only be
    // refused for that field.
    OJson buyable = Reached(Submission(400, "400", "PayPal300", 300), 7, 60);
    OJson longAch = buyable;
    longAch["achievement"]["KOV_note"] = std::string(300, 'n');
    // The messages give the value reached and the value needed, and name the first condition not
    // met: with no counts at all it is active_day. In the videos case days and level are high
    // enough, which leaves show_ad_number as the only one short.
    const Case cases[] = {
        {"no counts at all", NoCounts(Submission(400, "400", "PayPal300", 300)), "condition active_day not met (0 of 7)"},
        {"level short", Reached(Submission(400, "400", "PayPal300", 300), 7, 59), "condition cp_level not met (59 of 60)"},
        {"videos short", Reached(Submission(500, "500", "PayPal500", 500), 15, 100, 79), "show_ad_number not met"},
        // The whole balance is bought as the first item (PayPal100: 3 days, level 20).
        {"whole balance, no counts", NoCounts(Submission(150, "150")), "condition active_day not met (0 of 3)"},
        {"whole balance, days short", Reached(Submission(150, "150"), 2, 20), "condition active_day not met (2 of 3)"},
        {"whole balance, level short", Reached(Submission(150, "150"), 3, 19), "condition cp_level not met (19 of 20)"},
        {"payout account", With(buyable, "cashInfo", With(buyable["cashInfo"], "paypalAccount", "not-a-mail")),
         "payout account"},
        {"device id", With(buyable, "deviceId", std::string(129, 'd')), "field deviceId is too long"},
        {"item name", With(buyable, "cashInfo", With(buyable["cashInfo"], "itemName", std::string(65, 'i'))),
         "field itemName is too long"},
        {"payout account length",
         With(buyable, "cashInfo", With(buyable["cashInfo"], "paypalAccount", std::string(250, 'p') + "@example.com")),
         "field paypalAccount is too long"},
        {"achievement value", longAch, "achievement has a value that is too long"},
        {"submission id", With(buyable, "submissionId", std::string(65, 's')), "field submissionId is too long"},
        {"submission id text", With(buyable, "submissionId", "a b"), "submissionId must be"},
        {"amount", Submission(2e12, "2e12"), "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OJson a = Call("/submitV2", c.body);
        ASSERT_TRUE(a.is_object());
        EXPECT_FALSE(a["isSuccess"].get<bool>());
        EXPECT_NE(a["msg"].get<std::string>().find(c.msgPart), std::string::npos) << a["msg"];
    }
    // Checked before the accepted submissions below: none of the refused ones may have opened a
    // review for dev-42.
    EXPECT_EQ(ctx->reviews.Count(), 0);

    // One open review per device and currency; another device or currency is not held up.
    ASSERT_TRUE(Call("/submitV2", buyable)["isSuccess"].get<bool>());
    // This would be accepted by itself, as the dev-9 request after it shows; only the open review
    // of the same device and currency stops it.
    OJson second = Call("/submitV2", Reached(Submission(100, "100", "PayPal100", 100), 7, 60));
    EXPECT_FALSE(second["isSuccess"].get<bool>());
    EXPECT_EQ(second["msg"], "a cash-out of this currency is already under review");
    EXPECT_TRUE(Call("/submitV2", With(Reached(Submission(100, "100", "PayPal100", 100), 7, 60), "deviceId", "dev-9"))
                    ["isSuccess"].get<bool>());
    OJson amazon = Submission(25, "25", "AllAmount", -1, "player@example.com", "Amazon");
    EXPECT_TRUE(Call("/submitV2", amazon)["isSuccess"].get<bool>());
    // One for dev-42 in coin, one for dev-9 in coin and one for dev-42 in the other currency; the
    // refused request added none.
    EXPECT_EQ(ctx->reviews.Count(), 3);
}

TEST_F(Routes, RequestsFromUnknownDevicesOrWithImplausibleAmountsAreStoredButMarked) {
    // Asking for the configuration is what gives a device a history, so this has to come before
    // its submission.
    Call("/mulitConfigV2", Device());  // dev-42 has asked for the configuration
    struct Case {
        const char* name;
        OJson body;
        const char* flagPart;  // "" = not marked
    };
    const Case cases[] = {
        {"known device", Submission(150, "150"), ""},
        {"unknown device", With(Submission(150, "150"), "deviceId", "never-seen"), "device has no history"},
        {"implausible amount", With(Submission(1000000, "1000000"), "deviceId", "dev-42-b"),
         "amount to pay 1000000.00 above the plausible 1000.00"},
    };
    // Gives dev-42-b a history too, so that the amount is the only thing left to mark in its case.
    Call("/mulitConfigV2", With(Device(), "deviceId", "dev-42-b"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OJson a = Call("/submitV2", c.body);
        ASSERT_TRUE(a["isSuccess"].get<bool>()) << a.dump();
        std::string flag = Column(a["data"]["reviewId"].get<std::string>(), "flag");
        if (*c.flagPart) {
            EXPECT_NE(flag.find(c.flagPart), std::string::npos) << flag;
        } else {
            // An empty flag also proves that the row exists, since Column() would return "<no
            // row>" otherwise.
            EXPECT_EQ(flag, "");
        }
    }
    StopServer();  // lines are written after the answers
    EXPECT_NE(Log().find("marked: device has no history"), std::string::npos) << Log();
}

TEST_F(Routes, StorageErrorsAreRetryableNotARefusal) {
    sqlite3* db = nullptr;
    // The table is removed through a second connection while the server runs, so its next access
    // to the reviews fails as a damaged store would.
    ASSERT_EQ(sqlite3_open((dir / "reviews.sqlite3").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE reviews", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto res = Raw("/submitV2", engine::WireCodec::Encrypt(engine::JsonText::Write(Submission(150, "150")), kKey).value());
    ASSERT_TRUE(res);
    // 503 tells the device that nothing was decided and the request can be sent again. An
    // encrypted answer with isSuccess false would read as a final refusal, so the body must not
    // decrypt.
    EXPECT_EQ(res->status, 503);
    EXPECT_FALSE(engine::WireCodec::Decrypt(res->body, kKey)) << "no encrypted verdict";
    StopServer();  // the line is written after the answer
    EXPECT_NE(Log().find("POST /submitV2 503"), std::string::npos) << Log();
}

TEST_F(Routes, TheReviewIsSyncedToDiskBeforeTheAnswer) {
    // The server is stopped first because SQLite picks its file layer when a database is opened;
    // the counting one has to be in place before Start() opens the file again.
    StopServer();
    testsupport::SyncCountingVfs vfs;
    Start();
    Call("/submitV2", Submission(150, "150"));  // the first write sets up the log file
    int before = vfs.walSyncs();
    // A different device, as dev-42 now has an open review. The counter was read just before, so
    // an increase belongs to this submission, and it is read right after the answer arrived.
    OJson a = Call("/submitV2", With(Submission(150, "150"), "deviceId", "dev-2"));
    ASSERT_TRUE(a["isSuccess"].get<bool>());
    EXPECT_GT(vfs.walSyncs(), before) << "answered before the review reached the disk";
    // `vfs` is destroyed at the end of this body, before TearDown() runs, so the database using it
    // has to be closed here.
    StopServer();
}

TEST_F(Routes, LogLinesEscapeAndClipDeviceTextAndNeverQuoteABody) {
    // 3 + 1 + 4 + 1 bytes and 55 letters make 64, short enough to pass the length check and reach
    // the "unknown item" message, where the name is quoted in the log.
    OJson odd = Submission(400, "400", "bad\nitem\x01" + std::string(55, 'Z'), 400);  // 64 bytes
    OJson a = Call("/submitV2", odd);
    EXPECT_FALSE(a["isSuccess"].get<bool>());
    // Parser messages tend to quote the text near an error, so both unreadable bodies carry a word
    // that must not turn up in the log.
    Raw("/submitV2", engine::WireCodec::Encrypt("{\"secretword\": [1, 2", kKey).value());
    Raw("/mulitConfigV2", engine::WireCodec::Encrypt("not json secretword", kKey).value());
    Call("/mulitConfigV2", Device("chan\r\nnel"));
    StopServer();
    std::string log = Log();
    EXPECT_EQ(log.find("secretword"), std::string::npos) << log;
    // The run of 55 letters must not appear whole, while the start of the name, with its control
    // characters written as \x0a and \x01, does.
    EXPECT_EQ(log.find(std::string(55, 'Z')), std::string::npos) << "clipped";
    EXPECT_NE(log.find("unknown item bad\\x0aitem\\x01ZZ"), std::string::npos) << log;
    EXPECT_NE(log.find("chan\\x0d\\x0anel"), std::string::npos) << log;
    // No entry may hold a raw line break, or device text could start what looks like a new log
    // line. Reading logLines without the lock is fine here, as the server has stopped.
    for (auto& l : logLines) EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
}

TEST_F(Routes, AFileOfTheEarlierHashKeyedFormStillAnswersItsRepeats) {
    StopServer();
    // Start() in SetUp() already made a database of the present form. It is removed after the
    // server has closed it, so the old table can be created in its place.
    std::remove((dir / "reviews.sqlite3").c_str());
    OJson old = Submission(120.5, "120.5");
    // The old rows are found by the hash of the decrypted JSON text, so the test hashes exactly
    // the text Call() will send later.
    std::string hash = server::Sha256Hex(engine::JsonText::Write(old));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "reviews.sqlite3").c_str(), &db), SQLITE_OK);
    // In this form the amounts are REAL values and there are no columns for cents, status or a
    // submission id, so opening the file has to bring the row up to date.
    const std::string setup =
        "CREATE TABLE reviews (review_id TEXT PRIMARY KEY, request_hash TEXT NOT NULL UNIQUE,"
        " created_at INTEGER NOT NULL, game_id TEXT, package_name TEXT, device_id TEXT, idfa TEXT,"
        " email TEXT, paypal_account TEXT, item_name TEXT, item_currency TEXT,"
        " amount REAL, item_value REAL, achievement TEXT);"
        "INSERT INTO reviews VALUES ('rv_old', '" + hash + "', 1700000000, 'puzzle', 'p', 'dev-42', 'ad-7',"
        " 'player@example.com', 'player@example.com', 'AllAmount', 'coin', 120.5, 120.5, '{}');";
    ASSERT_EQ(sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    Start();
    OJson a = Call("/submitV2", old);
    ASSERT_TRUE(a["isSuccess"].get<bool>()) << a.dump();
    // The old id and a count of 1 show that the repeat was answered from the existing row. The
    // amount survives the change to cents, 120.5 being 12050, and a review without a status counts
    // as open.
    EXPECT_EQ(a["data"]["reviewId"], "rv_old");
    EXPECT_EQ(a["data"]["amount"].get<double>(), 120.5);
    EXPECT_EQ(Column("rv_old", "status"), "open");
    EXPECT_EQ(ctx->reviews.Count(), 1);
}
