// A redeem server that is slow, broken, silent or flooding: the SDK takes its fallback, books
// nothing and does not crash.
#include "redeem_sdk/SdkTestUtil.h"

using namespace KovNS;
using testsupport::StandInServer;

namespace {

// Each value selects one reply in Answer. The tests loop over kFaults, so a new fault needs a row
// there as well as a case in Answer, or it is never run.
enum class Fault { Slow, Http500, EmptyBody, HugeBody };

struct FaultCase {
    const char* name;
    Fault fault;
};

const FaultCase kFaults[] = {
    {"slow past the time-out", Fault::Slow},
    {"HTTP 500", Fault::Http500},
    {"empty body", Fault::EmptyBody},
    {"10 MB body", Fault::HugeBody},
};

// Only Slow sets the third field of the reply. Its status and body are the same as for EmptyBody,
// so that flag is all that separates the two faults.
StandInServer::Reply Answer(Fault f) {
    switch (f) {
        case Fault::Slow: return {200, "", true};
        case Fault::Http500: return {500, "internal error", false};
        case Fault::EmptyBody: return {200, "", false};
        // 10u << 20 is 10 * 1,048,576 = 10,485,760 bytes. The text is no valid answer either, so
        // reading it to the end still yields nothing usable.
        case Fault::HugeBody: return {200, std::string(10u << 20, 'A'), false};
    }
    // Reached only by a value outside the enumerators; the function must return something on that
    // path too.
    return {};
}

class Faults : public sdktest::SdkFixture {};

}  // namespace

TEST_F(Faults, TheConfigurationFallsBackToTheSavedCopy) {
    std::string good = sdktest::ConfigText({sdktest::CurrencySpec{}});
    for (const auto& c : kFaults) {
        SCOPED_TRACE(c.name);
        // The old engine has to be gone before the next one is built. Assignment alone would
        // construct the new engine first, and two would be alive at the same time.
        eng.reset();
        eng = std::make_unique<testsupport::TestEngine>();
        // Only the configuration route carries the fault. Other routes answer 500, so no other
        // request can succeed and blur the result.
        StandInServer standIn([&](const StandInServer::Request& r) {
            return r.path == "/mulitConfigV2" ? Answer(c.fault) : StandInServer::Reply{500, "", false};
        });
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", standIn.url()));
        KovBase::postTimeoutMs = 300;  // the shipped 15 s, shortened
        // The copy must be on disk before the SDK starts, since it is what the SDK falls back to
        // once the request has failed.
        SaveConfig(good);
        ASSERT_TRUE(Create());
        Init();
        ASSERT_TRUE(WaitOutcome());
        EXPECT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_OPEN) << eng->log().dump();
        EXPECT_TRUE(eng->log().contains("kov:load from file success"));
        EXPECT_EQ(KovApi::GetCash("coin"), 0.0f);
        std::string saved;
        ASSERT_TRUE(engine::ReadFile(eng->dataDir() + "/kov_config.dat", saved));
        // The file is compared byte for byte: a faulty answer must neither overwrite nor empty the
        // copy that the next start may depend on.
        EXPECT_EQ(saved, good);
    }
}

TEST_F(Faults, WithoutACopyAFaultyServerLeadsToTheRetries) {
    StandInServer standIn([](const StandInServer::Request&) { return Answer(Fault::HugeBody); });
    ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", standIn.url()));
    ASSERT_TRUE(Create());
    Init();
    // There is no SaveConfig in this test, so a failed request has nothing to fall back to. The
    // longer limit leaves room for the repeated passes and the waits between them.
    ASSERT_TRUE(WaitOutcome(60));
    EXPECT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_CLOSE);
    EXPECT_EQ(failedWith, "did not pass the rule");
    EXPECT_GE(standIn.requestCount(), 3);
}

TEST_F(Faults, ACashOutAnswerThatNeverArrivesWellSubtractsNothing) {
    for (const auto& c : kFaults) {
        SCOPED_TRACE(c.name);
        eng.reset();
        eng = std::make_unique<testsupport::TestEngine>();
        StandInServer standIn([&](const StandInServer::Request& r) {
            return r.path == "/submitV2" ? Answer(c.fault) : StandInServer::Reply{500, "", false};
        });
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", standIn.url()));
        KovBase::postTimeoutMs = 300;
        // The configuration request gets a 500 here, so the SDK has to open with the text given in
        // this call.
        OpenWith(sdktest::ConfigText({sdktest::CurrencySpec{}}));
        // Booked as Rand, the 150 shows up in both the balance and the random-cash total, so both
        // can be checked for a wrong subtraction.
        KovApi::CollectCash(CanShowResult::Success("coin", true, PickCondition::direct, CoinRuleType::Rand, 150));
        int ok = 0, failed = 0;
        long code = 0;
        KovApi::SendReviewWithAllAmount(engine::Owner::Process(), "player@example.com", "player@example.com", "coin",
                                        [&](const std::string&, int64_t) { ++ok; },
                                        [&](long c2, const std::string&) {
                                            ++failed;
                                            code = c2;
                                        });
        // Stops at the first callback of either kind; the two counts below then show that it was
        // the failure one and that it ran once.
        ASSERT_TRUE(testsupport::PumpUntil(*eng, [&] { return ok + failed > 0; }));
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(failed, 1);
        // None of these is a verdict: the request is kept for a resend.
        EXPECT_EQ(code, KovCallbackManager::REVIEW_UNKNOWN);
        EXPECT_TRUE(KovSdk::GetInstance()->kovCallbackManager->GetPending("coin"));
        EXPECT_EQ(KovApi::GetCash("coin"), 150.0f);
        EXPECT_EQ(Achievements().GetRandCash("coin"), 150.0f);
        EXPECT_EQ(KovStore::GetString("review_ids"), "");
    }
}

TEST_F(Faults, TimestampRepliesThatAreNotAnIntegerGoToTheFailureCallback) {
    struct Case {
        int status;
        std::string body;
        // The seconds the success callback must receive, or nullopt where the failure callback
        // must run instead.
        std::optional<int64_t> seconds;
    };
    // The server sends milliseconds and the callback gets whole seconds: 1704067200999 / 1000 is
    // 1704067200.999, which gives 1704067200, where rounding would give 1704067201. Unknown extra
    // fields are tolerated. A number in text form or in exponent notation is refused even though
    // its value would be whole.
    const Case cases[] = {
        {200, R"({"timestamp":1704067200999})", 1704067200},  // truncated, not rounded
        {200, R"({"timestamp":1704067200500,"zone":"UTC"})", 1704067200},
        {200, R"({"timestamp":"1704067200999"})", std::nullopt},
        {200, R"({"timestamp":1.7e12})", std::nullopt},
        {200, R"({"time":1704067200999})", std::nullopt},
        {200, "not json", std::nullopt},
        {200, "", std::nullopt},
        {200, "[1704067200999]", std::nullopt},
        {500, R"({"timestamp":1704067200999})", std::nullopt},
    };
    KovSdk* sdk = Create();
    ASSERT_TRUE(sdk);
    // The SDK's own request at creation would answer into the callbacks set below: they are
    // shared by every request in flight.
    ASSERT_TRUE(testsupport::PumpUntil(*eng, [] { return engine::Http::InFlight() == 0; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        StandInServer standIn([&](const StandInServer::Request&) { return StandInServer::Reply{c.status, c.body, false}; });
        // The SDK already exists at this point, so the address is changed under it for each case;
        // it must be applied before the request is made.
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", standIn.url()));
        std::optional<int64_t> got;
        std::optional<long> failCode;
        KovApi::GetTimestampFromNetwork(sdk, [&](int64_t s) { got = s; }, [&](long code, const std::string&) { failCode = code; });
        ASSERT_TRUE(testsupport::PumpUntil(*eng, [&] { return got || failCode; }));
        EXPECT_EQ(got, c.seconds);
        // Exactly one of the two callbacks may have run: a value together with a failure code
        // fails here, as does neither.
        EXPECT_EQ(failCode.has_value(), !c.seconds.has_value());
        // An HTTP error hands its status on as the code. For a 200 with an unusable body only the
        // failure itself is checked, not its code.
        if (c.status == 500) {
            EXPECT_EQ(failCode, 500);
        }
    }
}

TEST_F(Faults, ServerTimeAtStartCountsTheActiveDay) {
    StandInServer standIn([](const StandInServer::Request& r) {
        return r.path == "/timestamp" ? StandInServer::Reply{200, R"({"timestamp":1704103200000})", false}
                                      : StandInServer::Reply{500, "", false};
    });
    ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", standIn.url()));
    engine::Clock::SetLocalOffset(std::chrono::hours(-5));
    // Init is not called: creating the SDK is enough to request the time and count the day.
    ASSERT_TRUE(Create());
    ASSERT_TRUE(testsupport::PumpUntil(*eng, [] { return KovStore::GetInt("active_day") == 1; }));
    EXPECT_EQ(KovStore::GetString("last_date"), "2024-01-01");  // 10:00 UTC is 05:00 local
}
