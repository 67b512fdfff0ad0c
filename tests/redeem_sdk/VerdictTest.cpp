// The operator's verdict on an accepted cash-out reaches the device: asked at start, when a screen
// asks and every ten minutes of UTC time while a review is open. Approval settles the record and
// frees the next cash-out; a rejection credits the amount back once, in the record's own
// transaction; a forfeit credits nothing. A server without the route, or a broken answer, leaves
// the review as it is. The records of earlier builds (and what their screens kept) still load.
#include <atomic>
#include <chrono>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "platform/core/UtcDateTime.h"
#include "redeem_sdk/SdkTestUtil.h"
#include "server/ServerProcess.h"
#include "support/Command.h"

using namespace KovNS;

namespace {

// Runs the SDK against a real server process and gives the operator's answer through a second run
// of the server binary on the same database file. A test books a balance, cashes it out, lets the
// operator decide, then has the SDK ask and reads the result from the settled record, the balance
// and the log. Frames have to be pumped for answers to arrive. The engine can be replaced or
// restarted while the server lives on, so reviews left open on the server carry over from one case
// to the next within a test.
class Verdicts : public sdktest::SdkFixture {
protected:
    // Declared before the server, so it is destroyed after it and the folder outlives the process
    // that keeps its database there.
    testsupport::TempDir serverDir;
    std::unique_ptr<testsupport::ServerProcess> server;
    const std::string mail = "player@example.com";

    // The base fixture points the SDK at an address where nothing listens, so the real server has
    // to be set after it.
    void SetUp() override {
        SdkFixture::SetUp();
        server = std::make_unique<testsupport::ServerProcess>(std::vector<std::string>{
            "--db", Db(), "--economy", testsupport::SourceDir() + "/server/economy-low-target.json"});
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", server->url()));
    }
    // The engine goes before the server, so the SDK is gone by the time its server stops. The base
    // resets eng once more, which does nothing on an empty pointer.
    void TearDown() override {
        eng.reset();
        server.reset();
        // A static value outlives the fixture; 600 seconds is the ten minutes the polling test
        // counts on.
        KovReviewStatus::pollSeconds = 600;
        SdkFixture::TearDown();
    }
    std::string Db() const { return serverDir / "server.sqlite3"; }
    // A separate process on the running server's own database file, which is how a verdict gets to
    // that server. The arguments pass through a shell, so a reason with spaces needs quotes. The
    // exit code is dropped and error output is joined in, so callers judge by the text.
    std::string Operator(const std::string& args) const {
        return testsupport::RunCommand(testsupport::BinDir() + "/puzzle-server --db " + Db() + " --reviews " + args +
                                       " 2>&1")
            .output;
    }
    // Works for a first start and after a restart, since the SDK object is created only when there
    // is none. A failed ASSERT leaves this function but not the test that called it.
    void Open(const std::string& device = "device-42") {
        if (!KovSdk::GetInstance()) {
            ASSERT_TRUE(Create());
        }
        KovNS::InitInfo info = sdktest::Info();
        info.deviceId = device;
        Init(info);
        ASSERT_TRUE(WaitOutcome());
        ASSERT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_OPEN) << eng->log().dump();
    }
    // The game ends and starts again: memory is gone, the data folder stays.
    void Restart() {
        // The eng object stays, and its data folder with it. The settings must be open on that
        // folder again before Open() creates the SDK, which reads its records from them.
        engine::Engine::Shutdown();
        ASSERT_TRUE(engine::Settings::Open(eng->dataDir()));
        Open();
    }
    // The amount goes in as a float in whole currency units and is read back in cents: 1.5 shows
    // up as 150.
    static void Book(float v) {
        KovApi::CollectCash(CanShowResult::Success("coin", true, PickCondition::direct, CoinRuleType::Fixed, v));
    }
    static KovCallbackManager& Manager() { return *KovSdk::GetInstance()->kovCallbackManager; }
    // A whole-balance cash-out the server accepts; its review id.
    std::string CashOut() {
        sdktest::ReviewOutcome o;
        KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", o.Success(), o.Fail());
        EXPECT_TRUE(testsupport::PumpUntil(*eng, [&] { return o.done(); }));
        // If the request was refused, the failure's message is printed and the id returned stays
        // empty.
        EXPECT_EQ(o.successes, 1) << o.message;
        return o.reviewId;
    }
    static std::optional<SettledCashOut> Settled() { return KovApi::GetSettledCashOut("coin"); }
    // Only pumps frames until the record holds a verdict; the caller must first ask for the state
    // or move the clock far enough.
    bool WaitVerdict(double seconds = 20) {
        return testsupport::PumpUntil(*eng, [] { return Settled() && Settled()->verdict != Verdict::None; }, seconds);
    }
};

TEST_F(Verdicts, AnApprovalSettlesTheRecordAndTheNextCashOutGoesThrough) {
    Open();
    Book(150);
    const std::string id = CashOut();
    auto open = Settled();
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->InReview());
    EXPECT_EQ(open->amount, engine::Cents(15000));
    EXPECT_EQ(open->itemName, "AllAmount");
    EXPECT_EQ(open->account, "p***@e***.com");
    EXPECT_GT(open->timestamp, 0);
    EXPECT_EQ(engine::Settings::GetString(KovCallbackManager::SettledKey("coin")).find(mail), std::string::npos)
        << "the record keeps the account masked";

    // Under review: the next one waits, nothing is sent.
    Book(30);
    sdktest::ReviewOutcome early;
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", early.Success(), early.Fail());
    // No frame runs between the call and this check, so the refusal has to come from within the
    // call itself.
    EXPECT_EQ(early.code, KovCallbackManager::REVIEW_OPEN);
    // Asked while open: the server says so, once noted in the record.
    KovApi::AskReviewStatus();
    // Waits for the server's answer to land in the record, which shows that an open state was
    // heard without being taken for a verdict.
    ASSERT_TRUE(testsupport::PumpUntil(*eng, [] { return Settled()->seenOpen; }));

    EXPECT_NE(Operator("--approve " + id).find("approved"), std::string::npos);
    KovApi::AskReviewStatus();
    ASSERT_TRUE(WaitVerdict()) << eng->log().dump();
    auto approved = Settled();
    EXPECT_EQ(approved->verdict, Verdict::Approved);
    EXPECT_GT(approved->decidedAt, 0);
    EXPECT_EQ(approved->returned, engine::Cents());
    // The 30 booked during the review make 3000 cents; the 15000 sent stay gone.
    EXPECT_EQ(KovApi::GetCashCents("coin").count(), 3000) << "an approval credits nothing";
    EXPECT_TRUE(eng->log().contains("kov: review " + id + " of coin approved"));

    // The server's one-open-review rule is free again, and so is the device.
    const std::string next = CashOut();
    EXPECT_NE(next, id);
    EXPECT_TRUE(Settled()->InReview());
    EXPECT_EQ(Settled()->amount, engine::Cents(3000));
}

TEST_F(Verdicts, ARejectionCreditsTheAmountBackOnceAForfeitNothing) {
    struct Case {
        const char* name;
        const char* options;
        int64_t back;  // cents credited
    } cases[] = {{"returned", "--reason 'account closed'", 2537}, {"forfeited", "--reason fraud --forfeit", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old engine is destroyed before the new one is built; a plain assignment would have
        // both alive at once. The server keeps its database, so the first case must end decided or
        // the same device could not cash out again in the second.
        eng.reset();
        eng = std::make_unique<testsupport::TestEngine>();
        Open();
        Book(25.37f);
        Book(0.02f);  // the whole balance of 25.39 goes
        const std::string id = CashOut();
        ASSERT_EQ(KovApi::GetCashCents("coin").count(), 0);
        // These 150 cents are not part of the amount sent, so they must survive both verdicts.
        Book(1.5f);   // earned while under review
        EXPECT_EQ(Operator(std::string("--reject ") + id + " " + c.options).find("puzzle-server:"), std::string::npos);

        KovApi::AskReviewStatus();
        ASSERT_TRUE(WaitVerdict()) << eng->log().dump();
        auto rejected = Settled();
        EXPECT_EQ(rejected->verdict, Verdict::Rejected);
        EXPECT_EQ(rejected->reason, c.back ? "account closed" : "fraud");
        // 25.37 and 0.02 make 2539 cents. Here c.back only chooses between this amount and zero.
        const int64_t sent = 2539;
        EXPECT_EQ(rejected->returned, engine::Cents(c.back ? sent : 0));
        EXPECT_EQ(rejected->forfeited, engine::Cents(c.back ? 0 : sent));
        // Returned: 150 + 2539 = 2689 cents. Forfeited: 150 cents.
        const int64_t expected = 150 + (c.back ? sent : 0);
        EXPECT_EQ(KovApi::GetCashCents("coin").count(), expected);

        // The same answer again (the server keeps answering it), and two restarts: once only.
        ReviewStatusEntry again{rejected->submissionId, "rejected", "coin", engine::Cents(sent),
                                engine::Cents(c.back ? sent : 0), engine::Cents(c.back ? 0 : sent), "x", 1, ""};
        // The reason and the time differ from the first answer, but the submission is already
        // decided, so nothing is applied.
        EXPECT_FALSE(Manager().ApplyVerdict(again));
        EXPECT_EQ(KovApi::GetCashCents("coin").count(), expected);
        Restart();
        Restart();
        // Steps after the second restart give a repeated credit the chance to show before the
        // balance is read.
        eng->Step(30);
        EXPECT_EQ(KovApi::GetCashCents("coin").count(), expected);
        EXPECT_EQ(Settled()->verdict, Verdict::Rejected);
    }
}

// The verdicts are handed straight to ApplyVerdict(), which allows answers the real server would
// not be asked to give. The cash-out takes the whole 30, so the balance starts at zero and any
// credit is visible.
TEST_F(Verdicts, AVerdictIsOnlyTheRecordsOwnAndNeverCreditsMoreThanLeft) {
    Open();
    Book(30);
    CashOut();
    // A copy, since the entries below need the submission id of the review while it was open.
    const SettledCashOut open = *Settled();
    struct Case {
        const char* name;
        ReviewStatusEntry entry;
        bool applies;
        int64_t balance;  // cents after
    } cases[] = {
        {"another submission", {"someone-else", "rejected", "coin", engine::Cents(3000), engine::Cents(3000), {}, "", 5, ""},
         false, 0},
        {"another currency", {open.submissionId, "rejected", "gem", engine::Cents(3000), engine::Cents(3000), {}, "", 5, ""},
         false, 0},
        {"a state the device does not know", {open.submissionId, "paid", "coin", {}, {}, {}, "", 5, ""}, false, 0},
        {"more returned than left", {open.submissionId, "rejected", "coin", engine::Cents(3000), engine::Cents(9999), {},
                                     "odd", 5, ""},
         true, 3000},
    };
    // The cases share one record, so their order matters: the first three must leave it open for
    // the last one to settle. That one names 9999 cents as returned for a cash-out of 3000, and
    // 3000 are credited.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Manager().ApplyVerdict(c.entry), c.applies);
        EXPECT_EQ(KovApi::GetCashCents("coin").count(), c.balance);
    }
    // The record holds what was really credited, not the 9999 of the answer.
    EXPECT_EQ(Settled()->returned, engine::Cents(3000));
}

TEST_F(Verdicts, WhileAReviewIsOpenTheServerIsAskedEveryTenMinutes) {
    Open();
    Book(40);
    const std::string id = CashOut();
    ASSERT_FALSE(Operator("--approve " + id).empty());
    // The operator has already approved by now, so any question that comes too early would settle
    // the record and fail the checks below.
    const int before = server->Count("status of");
    eng->clock().Advance(std::chrono::minutes(9));
    eng->Step(10);
    // Waits for one line more than expected, so that a question sent too early has half a second
    // to show up in the server's output.
    EXPECT_EQ(server->CountSoon("status of", before + 1, 0.5), before) << "not yet";
    EXPECT_TRUE(Settled()->InReview());
    // Nine minutes and one make 540 + 60 = 600 seconds, the full interval.
    eng->clock().Advance(std::chrono::minutes(1));
    eng->Step(2);
    ASSERT_TRUE(WaitVerdict()) << eng->log().dump();
    EXPECT_EQ(Settled()->verdict, Verdict::Approved);
    // Decided: nothing is open, nothing more is asked.
    const int asked = server->CountSoon("status of", before + 1);
    // Thirty minutes are three intervals; with an open review they would bring further questions.
    eng->clock().Advance(std::chrono::minutes(30));
    eng->Step(10);
    EXPECT_EQ(server->CountSoon("status of", asked + 1, 0.5), asked);
}

TEST_F(Verdicts, WithoutTheRouteOrWithABrokenAnswerTheReviewStaysAsItIs) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* line;
        bool askedAgain;
    } cases[] = {
        {"no such route", 404, "not found", "does not answer review states (HTTP 404)", false},
        {"garbage", 200, "%%%", "the review state answer cannot be used", true},
        {"a server error", 500, "", "review states not available (HTTP 500)", true},
    };
    // A 404 means the server has no such route, so the SDK stops asking. An unusable answer or a
    // 500 may pass, so a later request has to go out again. In all three the review and the
    // balance stay untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng.reset();
        eng = std::make_unique<testsupport::TestEngine>();
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", server->url()));
        // The reviews of the earlier cases are still open on the server, so each case uses a
        // device of its own: device-404, device-200, device-500.
        Open("device-" + std::to_string(c.status));
        Book(30);
        CashOut();
        std::atomic<int> asked{0};
        testsupport::StandInServer old([&](const testsupport::StandInServer::Request& r) {
            if (r.path == "/review/status") ++asked;
            return testsupport::StandInServer::Reply{c.status, c.body};
        });
        // Switched only after the cash-out, which the real server had to accept for a review to be
        // open.
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--redeem-url", old.url()));
        eng->log().clear();
        KovApi::AskReviewStatus();
        ASSERT_TRUE(testsupport::PumpUntil(*eng, [&] { return eng->log().contains(c.line); })) << eng->log().dump();
        // Further steps would reveal a retry the SDK starts by itself; the count must still be
        // one.
        eng->Step(5);
        EXPECT_EQ(asked.load(), 1);
        EXPECT_TRUE(Settled()->InReview());
        EXPECT_EQ(KovApi::GetCashCents("coin").count(), 0);
        // The expected line of each case contains "review state", so a second message of either
        // wording is counted too.
        int lines = 0;
        for (const auto& l : eng->log().texts())
            if (l.find("review state") != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1) << "one line: " << eng->log().dump();
        KovApi::AskReviewStatus();
        // In the 404 case the wait below is satisfied at once, so these steps are what gives a
        // wrong second request time to arrive.
        eng->Step(5);
        EXPECT_TRUE(testsupport::PumpUntil(*eng, [&] { return asked.load() == (c.askedAgain ? 2 : 1); }, 5));
        EXPECT_EQ(asked.load(), c.askedAgain ? 2 : 1);
        // Binding for the 404 case only: there no request may be under way. The other two may
        // still be waiting for their answer.
        EXPECT_FALSE(KovSdk::GetInstance()->reviewStatus->asking() && !c.askedAgain);
    }
}

// What today's build leaves in the store, read back by this one after a restart.
TEST_F(Verdicts, AStoreOfTheEarlierFormIsFoldedIntoTheRecordsOnce) {
    struct Case {
        const char* name;
        std::string settled, pending;  // the SDK's records as the earlier build wrote them
        std::string amount, start, onItsWay;  // what its screens kept
        bool inReview;
        std::optional<int64_t> settledCents;
        int64_t acceptedAt;
        std::optional<int64_t> pendingCents;
    };
    // The earlier form has neither amount nor currency in the settled record; the amount has to
    // come from what the screens kept.
    const std::string acceptedRecord =
        R"({"submissionId":"s-old","accepted":true,"reviewId":"rv_1","timestamp":1704067200,"message":""})";
    const std::string noTimeRecord = R"({"submissionId":"s-old","accepted":true,"reviewId":"rv_1","message":""})";
    const std::string refusedRecord =
        R"({"submissionId":"s-no","accepted":false,"reviewId":"","timestamp":0,"message":"review is not pass right now."})";
    const std::string oldPending = R"({"submissionId":"s-way","currency":"coin","itemName":"AllAmount","value":9.5,)"
                                   R"("exactValue":"9.5","createdAt":1704067000,"body":"{}"})";
    // 100 seconds later than the record's own time, so the result shows which of the two was used:
    // the record's 1704067200 where it has one, otherwise 1704067300.
    const std::string start = UtcDateTime::FromUnixMillis(1704067300000).ToString();
    const Case cases[] = {
        {"under review", acceptedRecord, "", "12.50", start, "", true, 1250, 1704067200, std::nullopt},
        {"under review, time from the screens", noTimeRecord, "", "12.50", start, "", true, 1250, 1704067300,
         std::nullopt},
        {"on its way", refusedRecord, oldPending, "9.50", "", "s-way", false, std::nullopt, 0, 950},
        {"a refusal the screens never saw", refusedRecord, "", "7.00", "", "s-no", false, std::nullopt, 0,
         std::nullopt},
        {"an amount without a request", "", "", "3.00", "", "", false, std::nullopt, 0, std::nullopt},
    };
    // The screens' amount joins a record only if the review was accepted: "12.50" becomes 1250
    // cents. A refused record stays without an amount, a pending one keeps its own 9.5 as 950
    // cents, and an amount with no request behind it creates nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng.reset();
        eng = std::make_unique<testsupport::TestEngine>();
        // The keys are written out as literal names, as the earlier build left them. Empty fields
        // are skipped, so that the key is absent rather than present with an empty value.
        ASSERT_TRUE(engine::Settings::Transaction([&] {
            if (!c.settled.empty()) engine::Settings::SetString("KOVP_settled_coin", c.settled);
            if (!c.pending.empty()) engine::Settings::SetString("KOVP_pending_coin", c.pending);
            engine::Settings::SetString("CashOutMoneyKey", c.amount);
            if (!c.start.empty()) engine::Settings::SetString("startReviewDateKey", c.start);
            if (!c.onItsWay.empty()) engine::Settings::SetString("CashOutOnItsWayKey", c.onItsWay);
            return true;
        }));
        // Written by the earlier build, which then ended; this one starts on its folder.
        engine::Engine::Shutdown();
        ASSERT_TRUE(engine::Settings::Open(eng->dataDir()));
        // Creating the object is enough for the folding; neither Init() nor the server takes part.
        ASSERT_TRUE(Create());
        // The screens' keys must go in every case, even where their content was of no use, or the
        // next start would find them again.
        for (const char* k : {"CashOutMoneyKey", "startReviewDateKey", "CashOutOnItsWayKey"})
            EXPECT_FALSE(engine::Settings::HasKey(k)) << k;
        auto settled = Settled();
        EXPECT_EQ(settled && settled->InReview(), c.inReview);
        if (c.settledCents) {
            ASSERT_TRUE(settled);
            EXPECT_EQ(settled->amount, engine::Cents(*c.settledCents));
            EXPECT_EQ(settled->timestamp, c.acceptedAt);
            EXPECT_EQ(settled->verdict, Verdict::None);
        } else if (settled) {
            EXPECT_FALSE(settled->amount) << "nothing is made up for a record without one";
        }
        auto pending = KovApi::GetPendingCashOut("coin");
        EXPECT_EQ(pending.has_value(), c.pendingCents.has_value());
        if (pending) {
            EXPECT_EQ(pending->amount, engine::Cents(*c.pendingCents));
        }

        // Once: the next start finds the same records and nothing more to fold in.
        const std::string record = engine::Settings::GetString("KOVP_settled_coin");
        eng->log().clear();
        engine::Engine::Shutdown();
        ASSERT_TRUE(engine::Settings::Open(eng->dataDir()));
        ASSERT_TRUE(Create());
        EXPECT_EQ(engine::Settings::GetString("KOVP_settled_coin"), record);
        EXPECT_FALSE(eng->log().contains("folded into the records"));
    }
}

}  // namespace
