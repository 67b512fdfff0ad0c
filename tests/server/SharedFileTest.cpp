// Two server processes on one review file: the same submission reaching both at the same moment
// is one review, and both answer with it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <barrier>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "RedeemServer.h"
#include "platform/net/JsonText.h"
#include "platform/net/NetConfig.h"
#include "platform/net/WireCodec.h"
#include "server/ServerProcess.h"
#include "support/TestEngine.h"

namespace {

using OJson = nlohmann::ordered_json;

// Submission `i`: its own id and device, so every round is a new review.
OJson RaceSubmission(int i) {
    OJson cash{{"amount", 150.25}, {"paypalAccount", "player@example.com"}, {"email", "player@example.com"},
               {"itemName", "AllAmount"}, {"itemValue", 150.25}, {"itemCurrency", "coin"}};
    // The counts the first item asks for: the whole balance is under its conditions.
    OJson ach{{"KOV_open_times", "2"}, {"KOV_cash_amount_coin", "150.25"}, {"KOV_active_day", "3"}, {"KOV_cp_level", "20"}};
    return OJson{{"gameId", "puzzle"}, {"packageName", "com.vorelle.picturepuzzle"}, {"system", "android"},
                 {"deviceId", "race-device-" + std::to_string(i)}, {"idfa", "ad"}, {"cashInfo", cash},
                 {"achievement", ach}, {"submissionId", "race-" + std::to_string(i)}};
}

}  // namespace

TEST(SharedReviewFile, TwoServersAnswerTheSameSubmissionWithItsOneReview) {
    testsupport::TempDir dir;
    const std::string db = dir / "shared.sqlite3";
    testsupport::ServerProcess a({"--db", db});
    testsupport::ServerProcess b({"--db", db});
    std::string key, why;
    ASSERT_TRUE(engine::NetConfig::ReadKeyFile(server::ServerOptions::DefaultKeyFile(), key, why)) << why;

    constexpr int kRounds = 300;
    std::vector<std::string> bodies;
    for (int i = 0; i < kRounds; ++i)
        bodies.push_back(engine::WireCodec::Encrypt(engine::JsonText::Write(RaceSubmission(i)), key).value());

    // One request before the threads: the HTTP client builds its parser's statics here, ordered
    // before both senders.
    ASSERT_TRUE(httplib::Client("127.0.0.1", a.port()).Get("/healthz"));
    // Each round both senders leave the barrier together and post the same bytes.
    std::barrier together(2);
    struct Side {
        std::vector<std::string> ids = std::vector<std::string>(kRounds);
        std::vector<std::string> problems = std::vector<std::string>(kRounds);
    } sideA, sideB;
    auto run = [&](int port, Side& side) {
        httplib::Client c("127.0.0.1", port);
        c.set_keep_alive(true);
        c.set_tcp_nodelay(true);  // headers and body go out as two writes
        c.set_read_timeout(20, 0);
        for (int i = 0; i < kRounds; ++i) {
            together.arrive_and_wait();
            auto res = c.Post("/submitV2", bodies[static_cast<size_t>(i)], "text/plain");
            auto& problem = side.problems[static_cast<size_t>(i)];
            if (!res) {
                problem = "no answer";
                continue;
            }
            if (res->status != 200) {
                problem = "HTTP " + std::to_string(res->status);
                continue;
            }
            OJson j;
            auto plain = engine::WireCodec::Decrypt(res->body, key);
            if (!plain || !engine::JsonText::Read(*plain, j) || !j.is_object() || !j.contains("isSuccess")) {
                problem = "unreadable answer";
            } else if (!j["isSuccess"].get<bool>()) {
                problem = "refused: " + j.value("msg", std::string());
            } else if (j["data"].value("submissionId", std::string()) != "race-" + std::to_string(i)) {
                problem = "answer for another submission";
            } else {
                side.ids[static_cast<size_t>(i)] = j["data"]["reviewId"].get<std::string>();
            }
        }
    };
    std::thread ta(run, a.port(), std::ref(sideA));
    std::thread tb(run, b.port(), std::ref(sideB));
    ta.join();
    tb.join();

    int failed = 0;
    std::string first;
    for (size_t i = 0; i < kRounds; ++i) {
        std::string problem;
        if (!sideA.problems[i].empty()) problem = "A " + sideA.problems[i];
        else if (!sideB.problems[i].empty()) problem = "B " + sideB.problems[i];
        else if (sideA.ids[i] != sideB.ids[i]) problem = "two reviews " + sideA.ids[i] + " / " + sideB.ids[i];
        if (problem.empty()) continue;
        if (failed++ == 0) first = "round " + std::to_string(i) + ": " + problem;
    }
    EXPECT_EQ(failed, 0) << "first: " << first;

    a.Stop();
    b.Stop();
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(c, "SELECT COUNT(*), COUNT(DISTINCT submission_key) FROM reviews", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), kRounds);
    EXPECT_EQ(sqlite3_column_int(st, 1), kRounds);
    sqlite3_finalize(st);
    sqlite3_close(c);
}
