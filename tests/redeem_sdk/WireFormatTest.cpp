// The request bodies as the server reads them: key order, number forms, nothing masked.
#include "redeem_sdk/SdkTestUtil.h"

using namespace KovNS;

namespace {
// Checks the exact text of the configuration and cash-out bodies, and which mail addresses are
// accepted. The bodies are built directly by the SDK's managers after it opened from a saved
// configuration, so no server is needed. They are compared as strings, because parsing them would
// hide a changed key order or number form.
class WireFormat : public sdktest::SdkFixture {};
}  // namespace

TEST_F(WireFormat, RequestBodiesKeepTheirKeyOrderAndShortestNumbers) {
    OpenWith(sdktest::ConfigText({sdktest::CurrencySpec{}}));
    KovSdk* sdk = KovSdk::GetInstance();
    const std::string config = sdk->configManager->BuildRequestJson();
    // Set while the test runs, so the expected text has to take it from the current answer.
    const std::string time = std::to_string(engine::Privacy::Current().time);
    EXPECT_EQ(config,
              R"({"gameId":"puzzle","system":"android","packageName":"com.vorelle.picturepuzzle",)"
              R"("deviceId":"device-42","idfa":"adv-777","channel":"Organic",)"
              R"("privacy":{"answer":"accept","ads":true,"analytics":true,"version":1,"time":)" + time + "}}");

    // As a float 0.1 is slightly more than 0.1, yet the body must say 0.1. The Rand type makes
    // this one booking count in two achievements, the total and the rand amount.
    KovApi::CollectCash(CanShowResult::Success("coin", true, PickCondition::direct, CoinRuleType::Rand, 0.1f));
    KovItem all{"coin", "AllAmount", KovApi::GetCashCents("coin"), {}};
    std::string body = sdk->kovCallbackManager->BuildReviewJson("p@example.com", "acct@example.com", all, "4f1c");
    EXPECT_EQ(body,
              R"({"gameId":"puzzle","packageName":"com.vorelle.picturepuzzle","system":"android",)"
              R"("deviceId":"device-42","idfa":"adv-777","cashInfo":{"amount":0.1,"paypalAccount":"acct@example.com",)"
              R"("email":"p@example.com","itemName":"AllAmount","itemValue":0.1,"itemCurrency":"coin"},)"
              R"("achievement":{"KOV_open_times":"1","KOV_cash_amount_coin":"0.1","KOV_rand_cash_amount_coin":"0.1"},"submissionId":"4f1c"})");
    // Masking applies to the copy for the log: the body keeps both addresses whole, while the
    // masked text keeps just their first letter.
    EXPECT_EQ(KovBase::MaskForLog(body).find("acct@"), std::string::npos);
    EXPECT_NE(KovBase::MaskForLog(body).find(R"("paypalAccount":"a***","email":"p***")"), std::string::npos);
}

TEST_F(WireFormat, MailCheckFollowsThePattern) {
    const std::pair<std::string, bool> cases[] = {
        {"player@example.com", true},
        {"first.last-x_y@mail.example.co", true},
        {"a@b.c", false},                // final label needs 2 to 4 letters
        {"a@example.museum", false},
        {"a@nodot", false},
        {"a b@example.com", false},
        {"a@[10.0.0.1]", true},
        {"", false},
        {std::string(300, 'a') + "@example.com", false},  // longer than any mail address
    };
    // The long case has 300 + 12 = 312 characters. An address in brackets passes although it has
    // no final label of letters.
    for (auto& [mail, ok] : cases) EXPECT_EQ(KovBase::CheckEmail(mail), ok) << mail;
}
