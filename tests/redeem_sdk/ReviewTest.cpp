// Cash-out submissions against the reference server.
#include "redeem_sdk/SdkTestUtil.h"

#include "server/ServerProcess.h"

using namespace KovNS;

namespace {

using Outcome = sdktest::ReviewOutcome;

// Every test gets its own server process and an empty database, so a review left open by one test
// cannot block a submission in another.
class Review : public sdktest::SdkFixture {
protected:
    // Declared before the server so that it is destroyed after it, and the database directory
    // outlives the process.
    testsupport::TempDir serverDir;
    std::unique_ptr<testsupport::ServerProcess> server;
    const std::string mail = "player@example.com";

    void TearDown() override {
        eng.reset();  // closes the client's kept-alive connections, so the server stops at once
        server.reset();
        SdkFixture::TearDown();
    }
    // The address is applied before a test can call Create, so the SDK's first request already
    // goes to this server.
    void SetUp() override {
        SdkFixture::SetUp();
        server = std::make_unique<testsupport::ServerProcess>(std::vector<std::string>{"--db", serverDir / "r.sqlite3"});
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", server->url()));
    }
    // The ASSERTs leave only this helper; a test carries on after a failed opening, with the
    // failure recorded.
    void Open() {
        ASSERT_TRUE(Create());
        Init();
        ASSERT_TRUE(WaitOutcome());
        ASSERT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_OPEN) << eng->log().dump();
        sdktest::ReachFirstItem();
    }
    // Credits coin directly, without a reward event. Rand amounts also count in the random-cash
    // total, Fixed ones only in the balance.
    static void Book(float v, CoinRuleType t) {
        KovApi::CollectCash(CanShowResult::Success("coin", true, PickCondition::direct, t, v));
    }
    bool Wait(const Outcome& o) { return testsupport::PumpUntil(*eng, [&] { return o.done(); }); }
};

}  // namespace

// The amount is settled when the request is made: 150 + 2.5 = 152.5. The 0.5 booked afterwards
// lifts the balance to 153, and the acceptance takes off 152.5, leaving 0.5. Random cash stood at
// 2.5 + 0.5 = 3 and is held at zero instead of going negative. Halves are exact in a float, so
// plain equality works here.
TEST_F(Review, AWholeBalanceCashOutIsAcceptedAndOnlyTheSubmittedAmountLeaves) {
    Open();
    Book(150, CoinRuleType::Fixed);
    Book(2.5f, CoinRuleType::Rand);
    Outcome o;
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", o.Success(), o.Fail());
    Book(0.5f, CoinRuleType::Rand);  // collected while the review is on its way
    EXPECT_EQ(KovApi::GetCash("coin"), 153.0f) << "nothing leaves before the answer";
    ASSERT_TRUE(Wait(o));
    ASSERT_EQ(o.successes, 1) << o.message << "\n" << server->Output();
    EXPECT_FALSE(o.reviewId.empty());
    EXPECT_GT(o.timestamp, 1600000000);
    EXPECT_EQ(KovApi::GetCash("coin"), 0.5f);
    EXPECT_EQ(Achievements().GetRandCash("coin"), 0.0f) << "max(3 - 152.5, 0)";
    // Each id is stored with a comma in front, so the list starts with one; this is why an id
    // containing a comma could not be told from two ids.
    EXPECT_EQ(KovStore::GetString("review_ids"), "," + o.reviewId);
    EXPECT_EQ(server->CountSoon("accepted review " + o.reviewId, 1), 1) << server->Output();
    // Sent unchanged (the server checks the mail), logged masked.
    EXPECT_TRUE(eng->log().contains("\"email\":\"p***\"")) << eng->log().dump();
    EXPECT_FALSE(eng->log().contains(mail));
}

TEST_F(Review, AnAnswerAfterItsOwnerWentIsBookedButReachesNoCallback) {
    Open();
    Book(150, CoinRuleType::Fixed);
    Outcome o;
    auto screen = std::make_shared<int>(0);  // the asking screen, closed before the answer
    KovApi::SendReviewWithAllAmount(screen, mail, mail, "coin", o.Success(), o.Fail());
    // Letting go of the only reference held here must end the owner's life, so the SDK may not
    // keep a strong one of its own.
    screen.reset();
    // No callback will come, so the stored review id is the sign that the answer has been handled.
    ASSERT_TRUE(testsupport::PumpUntil(*eng, [] { return !KovStore::GetString("review_ids").empty(); }))
        << eng->log().dump();
    EXPECT_FALSE(o.done());
    EXPECT_EQ(KovApi::GetCash("coin"), 0.0f);
    EXPECT_FALSE(KovApi::GetPendingCashOut("coin"));
}

TEST_F(Review, ARefusedCashOutSubtractsNothing) {
    Open();
    // 50 is below the first item's price of 100.00, so the server has a reason to refuse.
    Book(50, CoinRuleType::Rand);
    Outcome o;
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", o.Success(), o.Fail());
    ASSERT_TRUE(Wait(o));
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.code, -1);
    // The server's own message is appended directly to the fixed text, with no space between them.
    EXPECT_EQ(o.message, "review is not pass right now.price not reached");
    EXPECT_EQ(KovApi::GetCash("coin"), 50.0f);
    EXPECT_EQ(Achievements().GetRandCash("coin"), 50.0f);
    EXPECT_EQ(KovStore::GetString("review_ids"), "");
}

TEST_F(Review, ASecondSubmissionOfACurrencyWaitsForTheFirstAnswer) {
    Open();
    KovStore::SetInt("active_day", 7);
    KovApi::SetLevel(60);
    // 400 covers both prices, 100 + 300, so a lack of money cannot be why the second submission
    // fails.
    Book(400, CoinRuleType::Fixed);
    auto small = KovApi::GetKovItemByIndex("coin", 0);
    auto large = KovApi::GetKovItemByIndex("coin", 1);
    ASSERT_TRUE(small && large);
    ASSERT_EQ(small->price, engine::Cents(10000));
    ASSERT_EQ(large->price, engine::Cents(30000));
    Outcome a, b;
    KovApi::SendReviewByItem(engine::Owner::Process(), mail, mail, *small, a.Success(), a.Fail());
    KovApi::SendReviewByItem(engine::Owner::Process(), mail, mail, *large, b.Success(), b.Fail());  // before the first answer
    // Checked without running a frame: the second request is turned down inside the call, while
    // the first is still unanswered.
    EXPECT_EQ(b.failures, 1) << "answered at once, never sent";
    EXPECT_EQ(b.code, KovCallbackManager::REVIEW_PENDING);
    ASSERT_TRUE(Wait(a));
    EXPECT_EQ(a.successes, 1) << a.message;
    EXPECT_EQ(KovApi::GetCash("coin"), 300.0f);
    EXPECT_EQ(KovStore::GetString("review_ids"), "," + a.reviewId);
    EXPECT_EQ(server->CountSoon("POST /submitV2", 1), 1) << server->Output();

    // One open review per currency: the next one waits for the verdict, and is not sent.
    Outcome c;
    // 300 is left, exactly the price of this item, so the refusal comes from the open review and
    // not from the balance. REVIEW_PENDING meant that an answer was still due; REVIEW_OPEN means
    // that the first submission was accepted and awaits its verdict.
    KovApi::SendReviewByItem(engine::Owner::Process(), mail, mail, *large, c.Success(), c.Fail());
    ASSERT_TRUE(Wait(c));
    EXPECT_EQ(c.code, KovCallbackManager::REVIEW_OPEN);
    EXPECT_NE(c.message.find("under review"), std::string::npos) << c.message;
    EXPECT_EQ(KovApi::GetCash("coin"), 300.0f);
    EXPECT_EQ(server->CountSoon("POST /submitV2", 2, 0.5), 1) << server->Output();
    // The first submission was answered and this one never went out, so nothing may be left marked
    // for a resend.
    EXPECT_FALSE(KovSdk::GetInstance()->kovCallbackManager->GetPending("coin"));
}

TEST_F(Review, SubmissionsWhileNotOpenAreIgnored) {
    ASSERT_TRUE(Create());  // not started: NOT_INIT
    // Cash can be booked before the SDK has started; only submissions depend on its being open.
    Book(500, CoinRuleType::Fixed);
    Outcome o;
    KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", o.Success(), o.Fail());
    // Built by hand, since no configuration has been loaded from which an item could be taken.
    KovItem item{"coin", "PayPal100", engine::Cents(10000), {}};
    KovApi::SendReviewByItem(engine::Owner::Process(), mail, mail, item, o.Success(), o.Fail());
    eng->Step(30);
    // Neither callback runs, not even the failure one, so a caller must not wait for an outcome in
    // this state.
    EXPECT_FALSE(o.done());
    EXPECT_EQ(server->Count("/submitV2"), 0);
    EXPECT_EQ(KovApi::GetCash("coin"), 500.0f);
}
