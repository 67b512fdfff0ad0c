// Cash-out requests whose answer is lost, spoiled, doubled or cut off by a killed process, against
// the real reference server behind a gate that injects the faults: every request ends booked once
// or not at all.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "redeem_sdk/CashOutGate.h"
#include "redeem_sdk/SdkTestUtil.h"

#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "server/ServerProcess.h"

using namespace KovNS;
using sdktest::SubmitFault;

namespace {

using Heard = sdktest::ReviewOutcome;

// Drives cash-outs through KovApi against a real server process, with a gate in between that can
// spoil the answer to a submission. A request lives as a pending record in the settings until a
// definite answer settles it; the tests follow that record, the balance, the list of booked review
// ids and the server's log. The usual order is StartServer, which points the SDK at the gate, then
// Open, Book, Queue for a fault, and the send. The resend interval is a static shared by the whole
// process, so tests that change it depend on SetUp and TearDown to set it again.
class CashOut : public sdktest::SdkFixture {
protected:
    testsupport::TempDir serverDir;
    std::unique_ptr<testsupport::ServerProcess> server;
    std::unique_ptr<sdktest::CashOutGate> gate;
    const std::string mail = "player@example.com";
    int servers = 0;

    void SetUp() override {
        SdkFixture::SetUp();
        KovCallbackManager::resendSeconds = 1e9;  // resends only where a case asks for them
        // Faults that give no answer end by this time-out, so it bounds how long those cases take.
        KovBase::postTimeoutMs = 1500;
        StartServer();
    }
    void TearDown() override {
        // The engine goes first, while the gate and server it may still be talking to exist; the
        // gate goes before the server it forwards to.
        eng.reset();
        gate.reset();
        server.reset();
        // The interval is static and would otherwise carry over into tests that run later in the
        // same process.
        KovCallbackManager::resendSeconds = 60;
        SdkFixture::TearDown();
    }
    // A server with a database of its own, behind a fresh gate.
    void StartServer() {
        gate.reset();
        server.reset();
        // The raised counter names a new database file (r1, r2 and so on), so reviews stored for
        // an earlier case cannot be mistaken for repeats or counted again.
        server = std::make_unique<testsupport::ServerProcess>(
            std::vector<std::string>{"--db", serverDir / ("r" + std::to_string(++servers) + ".sqlite3")});
        // The gate needs the port of the running server, hence the order. The key lets it decrypt
        // an answer, change the submission id and encrypt it again.
        gate = std::make_unique<sdktest::CashOutGate>(server->port(), engine::NetConfig::WireKey());
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", gate->url()));
    }
    void Open() {
        // A test may already have called Create itself, for instance to see the resend that
        // creation triggers, so an existing object is kept.
        if (!KovSdk::GetInstance()) {
            ASSERT_TRUE(Create());
        }
        Init();
        ASSERT_TRUE(WaitOutcome());
        ASSERT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_OPEN) << eng->log().dump();
        // Meets the conditions of the first item. Without this a whole-balance request would be
        // refused on the device and would not reach the gate.
        sdktest::ReachFirstItem();
    }
    // The game ends and starts again: memory is gone, the data folder stays.
    void Restart() {
        // Reopens the settings only. The SDK object has to be created again by the test, through
        // Create or Open.
        engine::Engine::Shutdown();
        ASSERT_TRUE(engine::Settings::Open(eng->dataDir()));
    }
    // A fixed reward, so the random total is left alone and the balance is simply the sum of the
    // booked values.
    static void Book(float v) {
        KovApi::CollectCash(CanShowResult::Success("coin", true, PickCondition::direct, CoinRuleType::Fixed, v));
    }
    // Dereferences the SDK instance without a check, so it may be called only while that object
    // exists.
    static KovCallbackManager& Manager() { return *KovSdk::GetInstance()->kovCallbackManager; }
    bool Wait(const Heard& o) { return testsupport::PumpUntil(*eng, [&] { return o.done(); }); }
    // True as soon as no pending record can be read, which holds after an acceptance and after a
    // refusal alike. Callers must check the balance or the settled record to learn which it was.
    bool WaitSettled() {
        return testsupport::PumpUntil(*eng, [] { return !Manager().GetPending("coin").has_value(); }, 20);
    }
    // The review id the server stored (from its log), "" when it stored none or several.
    std::string StoredReviewId() {
        server->CountSoon("accepted review ", 1);  // the server logs a request after answering it
        std::string id;
        int n = 0;
        const std::string tag = "accepted review ";
        for (auto& l : server->Lines()) {
            auto at = l.find(tag);
            if (at == std::string::npos) continue;
            ++n;
            // The id ends at the next space or semicolon. With neither, the length becomes huge
            // and substr stops at the end of the line.
            id = l.substr(at + tag.size(), l.find_first_of(" ;", at + tag.size()) - at - tag.size());
        }
        // A resend the server recognises is logged as a repeat and not counted here. Two
        // acceptances give an empty id, so the callers' check for an id also catches a review
        // stored twice.
        return n == 1 ? id : "";
    }
};

}  // namespace

// Each case has two halves. The spoiled answer is first reported as unknown, with the record and
// the money left in place; then the interval is shortened and the resend must settle the same
// request once, whether or not the server had stored it the first time.
TEST_F(CashOut, WithoutADefiniteAnswerTheRequestStaysAndItsResendIsBookedOnce) {
    struct Case {
        const char* name;
        SubmitFault fault;
        bool storedFirst;  // the server stored the review before the answer went wrong
    };
    const Case cases[] = {
        {"answer lost after storing (time-out)", SubmitFault::StoredThenLost, true},
        {"503 after storing", SubmitFault::StoredThen503, true},
        {"success for another submission id", SubmitFault::StoredThenOtherId, true},
        {"HTTP 500", SubmitFault::Http500, false},
        {"HTTP 503", SubmitFault::Http503, false},
        {"HTTP 429", SubmitFault::Http429, false},
        {"no answer (time-out)", SubmitFault::Silent, false},
        {"garbage answer", SubmitFault::Garbage, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng.reset();
        eng = std::make_unique<testsupport::TestEngine>();
        // Set again for each case, because the previous one lowered it to 0.05 and an early resend
        // would spoil the checks on the first half.
        KovCallbackManager::resendSeconds = 1e9;
        StartServer();
        Open();
        Book(150);
        // Queued before sending, since the gate takes one fault per submission. The queue is empty
        // by the time of the resend, which therefore passes.
        gate->Queue(c.fault);
        Heard o;
        KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", o.Success(), o.Fail());
        ASSERT_TRUE(Wait(o));
        EXPECT_EQ(o.failures, 1);
        EXPECT_EQ(o.code, KovCallbackManager::REVIEW_UNKNOWN) << o.message;
        auto pending = Manager().GetPending("coin");
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->amount, engine::Cents(15000));
        // The id is part of the stored body, so a resend of that body carries the same id and the
        // server can tell a repeat from a new request.
        EXPECT_NE(pending->body.find("\"submissionId\":\"" + pending->submissionId + "\""), std::string::npos);
        EXPECT_EQ(KovApi::GetCash("coin"), 150.0f);
        EXPECT_EQ(KovStore::GetString("review_ids"), "");
        // Confirms that the fault struck on the intended side of storing: one review for the first
        // three cases, none for the others.
        EXPECT_EQ(server->CountSoon("accepted review ", c.storedFirst ? 1 : 0), c.storedFirst ? 1 : 0);

        // No second request for the currency while the first is open.
        Heard again;
        KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", again.Success(), again.Fail());
        // Checked without stepping the engine: the refusal arrives during the call, and the gate
        // has still seen one submission.
        EXPECT_EQ(again.code, KovCallbackManager::REVIEW_PENDING);
        EXPECT_EQ(gate->submits(), 1);

        // Releases the resend that the huge interval has held back.
        KovCallbackManager::resendSeconds = 0.05;
        ASSERT_TRUE(WaitSettled()) << eng->log().dump();
        // A lower bound, as the short interval may allow more than one resend; the single review
        // id below proves that the money was taken once.
        EXPECT_GE(gate->submits(), 2);
        EXPECT_EQ(KovApi::GetCash("coin"), 0.0f);
        std::string id = StoredReviewId();
        ASSERT_FALSE(id.empty()) << server->Output();
        EXPECT_EQ(KovStore::GetString("review_ids"), "," + id);
        EXPECT_EQ(server->Count("refused"), 0) << server->Output();
        EXPECT_EQ(o.successes, 0) << "each call is answered once";
    }
}

TEST_F(CashOut, AnAnswerLostBeforeARestartAndAnotherRewardIsBookedOnceOnTheResend) {
    Open();
    Book(150);
    gate->Queue(SubmitFault::StoredThenLost);
    Heard o;
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", o.Success(), o.Fail());
    ASSERT_TRUE(Wait(o));
    ASSERT_EQ(o.code, KovCallbackManager::REVIEW_UNKNOWN);
    // Copied before the restart, to show at the end which total the request was sent with.
    std::string sentBody = Manager().GetPending("coin")->body;

    Restart();
    ASSERT_TRUE(Create());  // sends the stored request again at once
    Book(10);               // the achievement map now differs from the stored body
    Open();
    ASSERT_TRUE(WaitSettled()) << eng->log().dump();
    // The interval is still huge, so the second submission is the one made on creation, not a
    // timed resend.
    EXPECT_EQ(gate->submits(), 2);
    // 150 + 10 - 150: the request takes the amount it was made for, not the whole balance at the
    // time of the answer.
    EXPECT_EQ(KovApi::GetCash("coin"), 10.0f);
    std::string id = StoredReviewId();
    ASSERT_FALSE(id.empty()) << server->Output();
    // The server recognised the submission although the device's totals had changed since it was
    // first sent.
    EXPECT_EQ(server->CountSoon("repeat of review " + id, 1), 1) << server->Output();
    EXPECT_EQ(KovStore::GetString("review_ids"), "," + id);
    EXPECT_TRUE(eng->log().contains("sending the unanswered cash-out")) << eng->log().dump();
    // The map in the body was fixed at sending and says 150, without the 10 booked later.
    EXPECT_NE(sentBody.find("\"KOV_cash_amount_coin\":\"150\""), std::string::npos) << sentBody;
}

TEST_F(CashOut, AGameKilledBetweenSendAndAnswerResendsOnRestartAndBooksOnce) {
    Open();
    Book(150);
    gate->Queue(SubmitFault::StoredThenLost);
    // The game process is the child; the engine here is stopped so only it uses the store.
    engine::Engine::Shutdown();
    // The gate and the server stay with the parent, so they outlive the game and hold the review
    // when it starts again.
    pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        // The child leaves through _exit so that it does not run the parent's cleanup on its copy
        // of the fixture. The codes 3, 4 and 5 tell which step failed.
        if (!engine::Settings::Open(eng->dataDir())) _exit(3);
        engine::GameObject* go = engine::Instantiate("Load/KovSdk");
        if (!go) _exit(4);
        KovApi::Init(engine::Owner::Process(), sdktest::Info(), nullptr, nullptr);
        if (!testsupport::PumpUntil(*eng, [] { return KovApi::GetKovStatus() == KovStatus::KOV_OPEN; })) _exit(5);
        KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", nullptr, nullptr);
        // Keeps the engine running so the request goes out, and does not end by itself: the
        // parent's signal is the way out.
        for (;;) eng->Step(1);  // killed while the answer is on its way
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for forwarded, not submits, because it is raised after the server has answered, when
    // the review is already stored. The deadline keeps a child that failed early from blocking the
    // test.
    while (gate->forwarded() < 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(kill(game, SIGKILL), 0);
    int status = 0;
    // Collects the child before the parent opens the store, so the two processes do not use it at
    // the same time.
    ASSERT_EQ(waitpid(game, &status, 0), game);
    // A child that left by one of its exit codes fails here. The printed status is the raw wait
    // value, where _exit(3) appears as 768.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "game exited with " << status;
    ASSERT_EQ(gate->forwarded(), 1) << "the server had the request when the game died";

    ASSERT_TRUE(engine::Settings::Open(eng->dataDir()));
    // Creation finds the record the killed process left behind and sends it; Open then keeps this
    // object and goes on to Init.
    ASSERT_TRUE(Create());
    Open();
    ASSERT_TRUE(WaitSettled()) << eng->log().dump();
    EXPECT_EQ(KovApi::GetCash("coin"), 0.0f);
    std::string id = StoredReviewId();
    ASSERT_FALSE(id.empty()) << server->Output();
    // The repeat shows that the restarted game sent the same submission id the killed one had
    // used.
    EXPECT_EQ(server->CountSoon("repeat of review " + id, 1), 1) << server->Output();
    EXPECT_EQ(KovStore::GetString("review_ids"), "," + id);
}

TEST_F(CashOut, ADoubleTapSendsOneRequestAndTakesTheMoneyOnce) {
    Open();
    Book(150);
    Heard first, second;
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", first.Success(), first.Fail());
    // The engine has not stepped since the first tap, so no answer can have been handled and the
    // first request is still pending.
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", second.Success(), second.Fail());
    EXPECT_EQ(second.failures, 1) << "answered at once";
    EXPECT_EQ(second.code, KovCallbackManager::REVIEW_PENDING);
    ASSERT_TRUE(Wait(first));
    EXPECT_EQ(first.successes, 1) << first.message;
    // Gives a wrongly queued second request time to reach the gate before the submissions are
    // counted.
    eng->Step(10);
    EXPECT_EQ(gate->submits(), 1);
    EXPECT_EQ(KovApi::GetCash("coin"), 0.0f);
    EXPECT_EQ(KovStore::GetString("review_ids"), "," + first.reviewId);
    EXPECT_EQ(second.successes, 0);
}

TEST_F(CashOut, RequestsTheBalanceCannotCoverAreRefusedBeforeSending) {
    Open();
    // Every item's conditions reached: only the balance holds them back.
    KovStore::SetInt("active_day", 15);
    KovApi::SetLevel(100);
    KovStore::SetInt("show_ad_number", 80);
    Book(350);
    auto small = KovApi::GetKovItemByIndex("coin", 0);
    auto large = KovApi::GetKovItemByIndex("coin", 1);
    auto top = KovApi::GetKovItemByIndex("coin", 2);
    ASSERT_TRUE(small && large && top);
    ASSERT_EQ(small->price, engine::Cents(10000));
    ASSERT_EQ(large->price, engine::Cents(30000));

    Heard tooDear;
    // All conditions are met, so the refusal comes from the balance alone, and without contacting
    // the server.
    KovApi::SendReviewByItem(engine::Owner::Process(), mail, mail, *top, tooDear.Success(), tooDear.Fail());  // 500 against 350
    EXPECT_EQ(tooDear.code, KovCallbackManager::REVIEW_NOT_ENOUGH);
    Heard a, b;
    KovApi::SendReviewByItem(engine::Owner::Process(), mail, mail, *small, a.Success(), a.Fail());
    // The balance still reads 350 and would cover 300 by itself. It is the open request that
    // blocks this one, hence REVIEW_PENDING and not REVIEW_NOT_ENOUGH.
    KovApi::SendReviewByItem(engine::Owner::Process(), mail, mail, *large, b.Success(), b.Fail());  // 100 + 300 against 350
    EXPECT_EQ(b.code, KovCallbackManager::REVIEW_PENDING);
    ASSERT_TRUE(Wait(a));
    EXPECT_EQ(a.successes, 1) << a.message;
    EXPECT_EQ(gate->submits(), 1);
    // 350 - 100: an item takes its own price, unlike a whole-balance request.
    EXPECT_EQ(KovApi::GetCash("coin"), 250.0f);

    // Taken off the balance, the next item is no longer covered either.
    Heard c;
    // Nothing is pending any more, so now the balance decides: 250 against 300.
    KovApi::SendReviewByItem(engine::Owner::Process(), mail, mail, *large, c.Success(), c.Fail());
    EXPECT_EQ(c.code, KovCallbackManager::REVIEW_NOT_ENOUGH);
    EXPECT_EQ(gate->submits(), 1);
    EXPECT_FALSE(Manager().GetPending("coin"));
}

TEST_F(CashOut, AConditionNotReachedIsRefusedBeforeSendingInTheServersWords) {
    Open();
    // 350 covers both the 100 and the 300 item, so in the cases below only a condition can be the
    // reason for a refusal.
    Book(350);
    auto large = KovApi::GetKovItemByIndex("coin", 1);  // PayPal300: 7 days, level 60
    ASSERT_TRUE(large);
    struct Case {
        const char* name;
        int days, level;
        bool wholeBalance;  // else PayPal300
        const char* refusal;
    };
    // The whole balance is bought as the first item, PayPal100: 3 days, level 20.
    const Case cases[] = {
        {"whole balance, days short", 2, 20, true, "condition active_day not met (2 of 3)"},
        {"whole balance, level short", 3, 19, true, "condition cp_level not met (19 of 20)"},
        {"an item, level short", 7, 59, false, "condition cp_level not met (59 of 60)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KovStore::SetInt("active_day", c.days);
        KovApi::SetLevel(c.level);
        Heard o;
        if (c.wholeBalance) KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", o.Success(), o.Fail());
        else KovApi::SendReviewByItem(engine::Owner::Process(), mail, mail, *large, o.Success(), o.Fail());
        EXPECT_EQ(o.failures, 1) << "answered at once";
        EXPECT_EQ(o.code, KovNS::ReviewCodes::REVIEW_NOT_MET);
        EXPECT_EQ(o.message, c.refusal);
        EXPECT_FALSE(Manager().GetPending("coin")) << "nothing stored";
    }
    // Lets the engine run on, so a request sent in spite of the refusal would show up at the gate.
    eng->Step(10);
    EXPECT_EQ(gate->submits(), 0);
    EXPECT_EQ(KovApi::GetCash("coin"), 350.0f);

    // Reached, the whole balance goes.
    sdktest::ReachFirstItem();
    Heard ok;
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", ok.Success(), ok.Fail());
    ASSERT_TRUE(Wait(ok));
    EXPECT_EQ(ok.successes, 1) << ok.message;
    EXPECT_EQ(gate->submits(), 1);
    // The first item's conditions open the way, but the whole 350 is taken, not that item's price
    // of 100.
    EXPECT_EQ(KovApi::GetCash("coin"), 0.0f);
}

TEST_F(CashOut, ADefiniteRefusalClearsTheRequestAndANewOneMayFollow) {
    Open();
    // Below the first item's 100. The device does not hold a whole-balance request back for this,
    // so the refusal comes from the server.
    Book(50);
    Heard refused;
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", refused.Success(), refused.Fail());
    ASSERT_TRUE(Wait(refused));
    EXPECT_EQ(refused.code, KovCallbackManager::REVIEW_REFUSED);
    EXPECT_EQ(refused.message, "review is not pass right now.price not reached");
    // A refusal is a definite answer, so the record goes at once and no longer blocks the
    // currency; the money stays.
    EXPECT_FALSE(Manager().GetPending("coin"));
    EXPECT_EQ(KovApi::GetCash("coin"), 50.0f);

    // 50 + 100 make 150, enough for the first item.
    Book(100);
    Heard accepted;
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", accepted.Success(), accepted.Fail());
    ASSERT_TRUE(Wait(accepted));
    EXPECT_EQ(accepted.successes, 1) << accepted.message;
    EXPECT_EQ(KovApi::GetCash("coin"), 0.0f);
    EXPECT_EQ(gate->submits(), 2);
}

TEST_F(CashOut, AnUnreadablePendingRecordIsSetAsideNotLost) {
    Open();
    Book(150);
    engine::Settings::SetString(KovCallbackManager::PendingKey("coin"), "{half a record");
    // Reading is what moves the bad record: GetPending reports nothing and keeps the text under
    // another key.
    EXPECT_FALSE(Manager().GetPending("coin"));
    bool kept = false;
    // The key is matched by its beginning only, as more follows the last underscore; the text must
    // be unchanged.
    for (auto& e : engine::Settings::All())
        if (e.key.rfind("KOVP_unreadable_coin_", 0) == 0 && e.s == "{half a record") kept = true;
    EXPECT_TRUE(kept);
    EXPECT_TRUE(eng->log().contains("cannot be read")) << eng->log().dump();
    Heard o;
    // The currency is free again. Had the broken record still counted as pending, this call would
    // be refused.
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", o.Success(), o.Fail());
    ASSERT_TRUE(Wait(o));
    EXPECT_EQ(o.successes, 1) << o.message;
}

TEST_F(CashOut, APendingRecordOfTheWrongShapeIsSetAsideNotBooked) {
    Open();
    Book(150);
    // The form earlier builds wrote (a float beside the exact amount as text) and today's (whole
    // cents as integer text, the masked account).
    const std::string older = R"({"submissionId":"s1","currency":"coin","itemName":"PayPal25","exactValue":"25",)"
                              R"("body":"b","value":25,"createdAt":1})";
    // Here the cents are text, so 2500 stands for the same 25.00 that the older form writes as 25.
    const std::string today = R"({"submissionId":"s1","currency":"coin","itemName":"PayPal25","cents":"2500",)"
                              R"("createdAt":1,"body":"b","account":"p***@e***.com"})";
    struct Case {
        const char* name;
        const std::string* good;
        std::string from, to;  // `from` in the good record replaced by `to`
        bool readable;
    };
    // Apart from the two unchanged records, each case alters a single field, so that field alone
    // explains the rejection. 1e300 is a valid double but too large for a float, and the twenty
    // nines exceed a 64-bit integer.
    const std::vector<Case> cases = {
        {"as written", &older, "", "", true},
        {"an amount beyond the float range", &older, "\"value\":25", "\"value\":1e300", false},
        {"a negative amount", &older, "\"value\":25", "\"value\":-25", false},
        {"a negative exact amount", &older, "\"exactValue\":\"25\"", "\"exactValue\":\"-25\"", false},
        {"an exact amount that is no number", &older, "\"exactValue\":\"25\"", "\"exactValue\":\"nan\"", false},
        {"a text where a number belongs", &older, "\"value\":25", "\"value\":\"25\"", false},
        {"a time that is no integer", &older, "\"createdAt\":1", "\"createdAt\":1.5", false},
        {"another currency", &older, "\"currency\":\"coin\"", "\"currency\":\"gem\"", false},
        {"no body", &older, "\"body\":\"b\"", "\"body\":\"\"", false},
        {"today's form", &today, "", "", true},
        {"negative cents", &today, "\"cents\":\"2500\"", "\"cents\":\"-2500\"", false},
        {"cents that are no integer text", &today, "\"cents\":\"2500\"", "\"cents\":\"25.00\"", false},
        {"cents as a number", &today, "\"cents\":\"2500\"", "\"cents\":2500", false},
        {"cents beyond money", &today, "\"cents\":\"2500\"", "\"cents\":\"99999999999999999999\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string record = *c.good;
        if (!c.from.empty()) {
            const size_t at = record.find(c.from);
            // Stops a case whose text no longer occurs in the record; it would otherwise test an
            // unaltered record.
            ASSERT_NE(at, std::string::npos);
            record.replace(at, c.from.size(), c.to);
        }
        engine::Settings::SetString(KovCallbackManager::PendingKey("coin"), record);
        auto pending = Manager().GetPending("coin");
        EXPECT_EQ(pending.has_value(), c.readable);
        if (pending) {
            // Both forms must arrive at the same 2500 cents.
            EXPECT_EQ(pending->amount, engine::Cents(2500));
            // The older form has no account field and reads as an empty one. Comparing the
            // pointers tells which form the case started from.
            EXPECT_EQ(pending->account, c.good == &today ? "p***@e***.com" : "");
        } else {
            EXPECT_FALSE(engine::Settings::HasKey(KovCallbackManager::PendingKey("coin"))) << "set aside";
        }
        // A readable record stays in place after GetPending, so it is removed before the next
        // case.
        engine::Settings::DeleteKey(KovCallbackManager::PendingKey("coin"));
    }
    EXPECT_EQ(KovApi::GetCash("coin"), 150.0f) << "nothing was taken from the balance";
}

TEST_F(CashOut, AnAcceptanceIsBookedAtMostOnceAndNeverBelowZero) {
    Open();
    Book(150);
    Heard first;
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", first.Success(), first.Fail());
    // Taken before the engine steps. The record must already exist here, because it is stored
    // during the call and not when the answer comes.
    const std::string record = engine::Settings::GetString(KovCallbackManager::PendingKey("coin"));
    ASSERT_FALSE(record.empty());
    ASSERT_TRUE(Wait(first));
    ASSERT_EQ(first.successes, 1) << first.message;
    EXPECT_FALSE(KovApi::GetPendingCashOut("coin"));

    // The same request once more (a replayed record): the server answers its review again, and a
    // review id already booked takes nothing; the answer says nothing of this request, which stays.
    Book(150);
    // Puts the settled request back with its old submission id, beside a new balance of 150 that
    // it must not touch.
    engine::Settings::SetString(KovCallbackManager::PendingKey("coin"), record);
    ASSERT_TRUE(KovApi::GetPendingCashOut("coin"));
    Manager().ResendPending();
    // Waits for the log line, since this record stays and waiting for it to settle would run into
    // the time limit.
    ASSERT_TRUE(testsupport::PumpUntil(*eng, [&] { return eng->log().contains("was booked before"); }))
        << eng->log().dump();
    EXPECT_EQ(KovApi::GetCash("coin"), 150.0f);
    EXPECT_EQ(KovStore::GetString("review_ids"), "," + first.reviewId);
    EXPECT_TRUE(KovApi::GetPendingCashOut("coin"));

    // An acceptance larger than what is left is logged and takes nothing.
    eng.reset();
    eng = std::make_unique<testsupport::TestEngine>();
    StartServer();
    Open();
    Book(150);
    gate->Queue(SubmitFault::StoredThenLost);
    Heard lost;
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", lost.Success(), lost.Fail());
    ASSERT_TRUE(Wait(lost));
    ASSERT_EQ(lost.code, KovCallbackManager::REVIEW_UNKNOWN);
    // Changes the float behind the SDK's back, and the changed float counts as the balance: 100
    // now stands against a request for 150.
    KovStore::SetFloat("cash_amount_coin", 100);  // the balance fell meanwhile (written from outside)
    Manager().ResendPending();
    // The record is cleared even though nothing could be taken, so the request is not sent over
    // and over.
    ASSERT_TRUE(WaitSettled());
    EXPECT_EQ(KovApi::GetCash("coin"), 100.0f);
    // The review id is noted although no money moved, so the same review counts as booked if it is
    // answered again.
    EXPECT_EQ(KovStore::GetString("review_ids"), "," + StoredReviewId());
    EXPECT_EQ(eng->log().count("exceeds the balance", engine::LogLevel::Error), 1) << eng->log().dump();
}

TEST_F(CashOut, EachDefiniteAnswerLeavesHowTheRequestEndedAndAnUnknownOneLeavesNothing) {
    struct Case {
        const char* name;
        float balance;         // 50 is below the shipped first item: the server refuses
        SubmitFault fault;     // of the first sending; the resend passes
        bool accepted;
    };
    // The balance decides the verdict, the fault decides which sending brings it: 150 reaches the
    // first item's price of 100, 50 does not.
    const Case cases[] = {
        {"accepted at once", 150, SubmitFault::Pass, true},
        {"refused at once", 50, SubmitFault::Pass, false},
        {"accepted on the resend", 150, SubmitFault::Http503, true},
        {"refused on the resend", 50, SubmitFault::Silent, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng.reset();
        eng = std::make_unique<testsupport::TestEngine>();
        KovCallbackManager::resendSeconds = 1e9;
        StartServer();
        Open();
        Book(c.balance);
        // Queuing Pass has the same effect as an empty queue, so the cases can share this line.
        gate->Queue(c.fault);
        Heard o;
        KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", o.Success(), o.Fail());
        ASSERT_TRUE(Wait(o));
        if (c.fault != SubmitFault::Pass) {
            ASSERT_EQ(o.code, KovCallbackManager::REVIEW_UNKNOWN);
            // Remembered to show that the settled record belongs to this very request.
            const std::string id = Manager().GetPending("coin")->submissionId;
            EXPECT_FALSE(KovApi::GetSettledCashOut("coin")) << "nothing is settled while it is on its way";
            KovCallbackManager::resendSeconds = 0.05;
            ASSERT_TRUE(WaitSettled()) << eng->log().dump();
            auto settled = KovApi::GetSettledCashOut("coin");
            ASSERT_TRUE(settled);
            // The resend kept the submission id of the first sending.
            EXPECT_EQ(settled->submissionId, id);
        }
        auto settled = KovApi::GetSettledCashOut("coin");
        ASSERT_TRUE(settled);
        EXPECT_EQ(settled->accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(settled->reviewId, StoredReviewId());
            EXPECT_GT(settled->timestamp, 0);
            EXPECT_EQ(KovApi::GetCash("coin"), 0.0f);
        } else {
            EXPECT_EQ(settled->message, "review is not pass right now.price not reached");
            EXPECT_EQ(settled->reviewId, "");
            // A refusal takes nothing, whether it came at once or on the resend.
            EXPECT_EQ(KovApi::GetCash("coin"), c.balance);
        }
        // Kept across a restart of the game.
        Restart();
        // Read before any SDK object is created again, so the result comes from the reopened
        // settings.
        auto kept = KovApi::GetSettledCashOut("coin");
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->submissionId, settled->submissionId);
    }
}
