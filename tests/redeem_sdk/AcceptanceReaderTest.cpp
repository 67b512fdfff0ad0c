// What the game does with an acceptance from the reference server that was changed on its way:
// only one that names the request as it was sent, with a review id of the server's form not
// booked before and a time within the calendar, takes the amount off; anything else keeps the
// request pending (sent again later) and says why in the log.
#include <httplib.h>

#include <functional>

#include "redeem_sdk/SdkTestUtil.h"

#include "redeem_sdk/KovCallbackManager.h"
#include "server/ServerProcess.h"

using namespace KovNS;

namespace {

using Heard = sdktest::ReviewOutcome;
using OJson = nlohmann::ordered_json;
using Edit = std::function<void(OJson& data)>;

// Passes everything on to the server; the data of a submission's answer goes through `edit`.
class EditingGate {
public:
    // Stands between the game and the real server. The game is given url(), Handle forwards each
    // request to the server's port, and only the answer to a submission is changed before it goes
    // back.
    EditingGate(int port, std::string key, Edit edit)
        : port_(port), key_(std::move(key)), edit_(std::move(edit)),
          standIn_([this](const testsupport::StandInServer::Request& r) { return Handle(r); }) {}
    std::string url() const { return standIn_.url(); }

private:
    testsupport::StandInServer::Reply Handle(const testsupport::StandInServer::Request& r) {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(10, 0);
        httplib::Result res = r.method == "POST" ? c.Post(r.path.c_str(), r.body, "text/plain") : c.Get(r.path.c_str());
        if (!res) return {502, "server unreachable", false};
        // Other requests pass through with status and body untouched, so the game starts up as it
        // would against the server itself.
        if (r.path != "/submitV2") return {res->status, res->body, false};
        auto plain = engine::WireCodec::Decrypt(res->body, key_);
        // The ordered JSON type keeps the members in the server's order when the answer is written
        // again, so the edit is the only difference in content.
        OJson j;
        if (!plain || !engine::JsonText::Read(*plain, j) || !j.contains("data")) return {500, "no acceptance", false};
        edit_(j["data"]);
        // Encrypted again with the same key, so the game can read the message and has to judge its
        // content. If encryption fails, the body is empty.
        return {200, engine::WireCodec::Encrypt(engine::JsonText::Write(j), key_).value_or(""), false};
    }

    int port_;
    std::string key_;
    Edit edit_;
    // Declared last because its handler uses the members above: they are set before it starts and
    // outlive it on destruction.
    testsupport::StandInServer standIn_;
};

class AcceptanceReader : public sdktest::SdkFixture {
protected:
    testsupport::TempDir serverDir;
    std::unique_ptr<testsupport::ServerProcess> server;
    std::unique_ptr<EditingGate> gate;
    // Numbers the database files, so each Start gets an empty one: r1.sqlite3, then r2.sqlite3 and
    // so on.
    int servers = 0;

    void SetUp() override {
        SdkFixture::SetUp();
        KovCallbackManager::resendSeconds = 1e9;  // no resends within a case
    }
    void TearDown() override {
        // The users go before what they use: first the game, then the gate it talks to, then the
        // server the gate forwards to.
        eng.reset();
        gate.reset();
        server.reset();
        // A static setting that outlasts the fixture, so the 1e9 from SetUp has to be undone.
        KovCallbackManager::resendSeconds = 60;
        SdkFixture::TearDown();
    }
    // Brings up a fresh server with a gate in front, points the game at the gate and waits until
    // its status is open. The server must come first, since the gate needs its port.
    void Start(Edit edit) {
        gate.reset();
        server.reset();
        server = std::make_unique<testsupport::ServerProcess>(
            std::vector<std::string>{"--db", serverDir / ("r" + std::to_string(++servers) + ".sqlite3")});
        gate = std::make_unique<EditingGate>(server->port(), engine::NetConfig::WireKey(), std::move(edit));
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", gate->url()));
        ASSERT_TRUE(Create());
        Init();
        ASSERT_TRUE(WaitOutcome());
        ASSERT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_OPEN) << eng->log().dump();
        sdktest::ReachFirstItem();
    }
};

}  // namespace

// Each case runs on a new engine, server and gate, cashes out 150 coin and lets one edit change
// the acceptance. An unedited answer books the request; every other row must leave the amount, the
// pending request and the list of booked ids as they were.
TEST_F(AcceptanceReader, OnlyAnAcceptanceOfTheRequestAsSentIsBooked) {
    const std::string mail = "player@example.com";
    const std::string taken = "rv_taken";  // booked by an earlier cash-out
    struct Case {
        const char* name;
        Edit edit;
        const char* why;  // empty: booked
    };
    // Some rows sit just past a limit. The amount is 149.99 against 150 sent. A comma in an id
    // would read as two entries in the comma-separated list of booked ids. The time 9.3e15
    // multiplied by 1000 gives 9.3e18, above the int64 maximum of about 9.22e18.
    const Case cases[] = {
        {"as the server sent it", [](OJson&) {}, ""},
        {"no submission id", [](OJson& d) { d.erase("submissionId"); }, "answer names no submission"},
        {"no amount", [](OJson& d) { d.erase("amount"); }, "answer names no amount"},
        {"no currency", [](OJson& d) { d.erase("currency"); }, "answer names no currency"},
        {"another amount", [](OJson& d) { d["amount"] = 149.99; }, "answer is for another amount"},
        {"another currency", [](OJson& d) { d["currency"] = "gem"; }, "answer is for another currency"},
        {"a review id booked before", [&](OJson& d) { d["reviewId"] = taken; }, "review rv_taken was booked before"},
        {"a review id with a comma", [](OJson& d) { d["reviewId"] = "rv_1,rv_2"; }, "malformed reviewId"},
        {"a review id of 65 characters", [](OJson& d) { d["reviewId"] = std::string(65, 'r'); }, "malformed reviewId"},
        {"a time past int64 milliseconds", [](OJson& d) { d["timestamp"] = int64_t{9'300'000'000'000'000}; },
         "timestamp out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous case's engine before the next is built, so two never exist at once.
        eng.reset();
        eng = std::make_unique<testsupport::TestEngine>();
        Start(c.edit);
        // In the stored list every id has a comma before it, so one earlier booking reads
        // ",rv_taken".
        KovStore::SetString("review_ids", "," + taken);
        KovApi::CollectCash(CanShowResult::Success("coin", true, PickCondition::direct, CoinRuleType::Fixed, 150));
        Heard o;
        KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", o.Success(), o.Fail());
        ASSERT_TRUE(testsupport::PumpUntil(*eng, [&] { return o.done(); }));
        const std::string why = c.why;
        if (why.empty()) {
            ASSERT_EQ(o.successes, 1) << o.message << "\n" << eng->log().dump();
            EXPECT_EQ(KovApi::GetCash("coin"), 0.0f);
            EXPECT_FALSE(KovApi::GetPendingCashOut("coin"));
            // The new id is appended after the old one, which gives ",rv_taken," followed by the
            // id that the success callback received.
            EXPECT_EQ(KovStore::GetString("review_ids"), "," + taken + "," + o.reviewId);
            ASSERT_TRUE(KovApi::GetSettledCashOut("coin"));
            EXPECT_EQ(KovApi::GetSettledCashOut("coin")->reviewId, o.reviewId);
        } else {
            EXPECT_EQ(o.successes, 0);
            // The failure callback does run, but its code says that the outcome is unknown and not
            // that the request was turned down, which is why the 150 and the pending request both
            // stay.
            EXPECT_EQ(o.code, KovCallbackManager::REVIEW_UNKNOWN);
            EXPECT_NE(o.message.find(why), std::string::npos) << o.message;
            EXPECT_EQ(KovApi::GetCash("coin"), 150.0f) << "nothing leaves";
            EXPECT_TRUE(KovApi::GetPendingCashOut("coin")) << "kept to be sent again";
            EXPECT_FALSE(KovApi::GetSettledCashOut("coin"));
            EXPECT_EQ(KovStore::GetString("review_ids"), "," + taken) << "no id is added";
            EXPECT_TRUE(eng->log().contains("has no definite answer (")) << eng->log().dump();
            EXPECT_TRUE(eng->log().contains(why)) << eng->log().dump();
        }
    }
}
