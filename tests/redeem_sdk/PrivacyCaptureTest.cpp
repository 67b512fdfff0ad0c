// Every request the cash layer sends, captured by a loopback stand-in: what identifiers each
// privacy answer lets out, and that the answer itself reaches the server.
#include "redeem_sdk/SdkTestUtil.h"

#include "platform/core/Privacy.h"
#include "platform/core/Settings.h"

using namespace KovNS;
using sdktest::OJson;

namespace {

class PrivacyCapture : public sdktest::SdkFixture {
protected:
    std::unique_ptr<testsupport::StandInServer> server;

    // A server that knows no route: the SDK opens from its saved configuration and every request
    // is recorded.
    void StartCapture() {
        server = std::make_unique<testsupport::StandInServer>([](const testsupport::StandInServer::Request&) {
            testsupport::StandInServer::Reply r;
            r.status = 404;
            return r;
        });
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", server->url()));
    }
    // Everything that went out, decrypted where it was sealed, headers included.
    std::vector<std::string> Captured(const std::string& path = "") {
        std::vector<std::string> out;
        for (auto& r : server->requests()) {
            if (!path.empty() && r.path != path) continue;
            std::string text = r.method + " " + r.path + "\n";
            for (auto& [k, v] : r.headers) text += k + ": " + v + "\n";
            auto plain = KovBase::AesDecrypt(r.body, KovSdk::AES_SECRET());
            text += plain ? *plain : r.body;
            out.push_back(text);
        }
        return out;
    }
    void TearDown() override {
        eng.reset();
        if (server) server->Stop();
        server.reset();
        engine::Privacy::Forget();
        SdkFixture::TearDown();
    }
};

struct AnswerCase {
    const char* name;
    engine::PrivacyAnswer answer;
    bool ads, analytics;
    bool advertisingIdSent;
};

}  // namespace

TEST_F(PrivacyCapture, EachAnswerLetsOutOnlyWhatItAllows) {
    const AnswerCase cases[] = {
        {"unanswered", engine::PrivacyAnswer::Unanswered, false, false, false},
        {"reject", engine::PrivacyAnswer::Reject, true, true, false},  // switches are ignored on reject
        {"choose, analytics only", engine::PrivacyAnswer::Choose, false, true, false},
        {"choose, ads", engine::PrivacyAnswer::Choose, true, false, true},
        {"accept", engine::PrivacyAnswer::Accept, false, false, true},
    };
    engine::Privacy::Forget();  // a first start: nothing answered yet
    StartCapture();
    SaveConfig(sdktest::ConfigText({sdktest::CurrencySpec{}}));
    ASSERT_TRUE(Create());
    Init();
    ASSERT_TRUE(WaitOutcome());
    ASSERT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_OPEN) << eng->log().dump();
    KovSdk* sdk = KovSdk::GetInstance();
    const std::string url = KovSdk::RULE_URL();
    ASSERT_EQ(url.rfind(server->url(), 0), 0u) << url;
    const std::string route = url.substr(server->url().size());  // the configuration request
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Privacy::Answer(c.answer, c.ads, c.analytics);
        const size_t before = Captured(route).size();
        // The next configuration request follows the answer given now.
        sdk->configManager->LoadConfig();
        ASSERT_TRUE(testsupport::PumpUntil(*eng, [&] { return Captured(route).size() > before; }, 20));
        const std::string sent = Captured(route).back();
        ASSERT_NE(sent.find("\"gameId\":\"puzzle\""), std::string::npos) << sent;
        EXPECT_EQ(sent.find("adv-777") != std::string::npos, c.advertisingIdSent) << sent;
        // The cash layer keeps the balance under this app's own device id: it goes with every answer.
        EXPECT_NE(sent.find("\"deviceId\":\"device-42\""), std::string::npos) << sent;

        OJson body = OJson::parse(sent.substr(sent.find('{')));
        const engine::PrivacyChoice now = engine::Privacy::Current();
        EXPECT_EQ(body["privacy"]["answer"], engine::Privacy::AnswerName(c.answer));
        EXPECT_EQ(body["privacy"]["ads"], c.advertisingIdSent);
        EXPECT_EQ(body["privacy"]["version"], c.answer == engine::PrivacyAnswer::Unanswered ? 0 : 1);
        EXPECT_EQ(body["privacy"]["time"], now.time);
        if (c.answer != engine::PrivacyAnswer::Unanswered) {
            EXPECT_GT(now.time, 0);
        }
    }
    // The first request of the run, sent before any answer, carried no advertising id either.
    ASSERT_FALSE(Captured(route).empty());
    const std::string first = Captured(route).front();
    EXPECT_EQ(first.find("adv-777"), std::string::npos) << first;
    EXPECT_NE(first.find("\"answer\":\"unanswered\""), std::string::npos) << first;
}

TEST_F(PrivacyCapture, TheReviewRequestDropsTheAdvertisingIdWithoutConsent) {
    OpenWith(sdktest::ConfigText({sdktest::CurrencySpec{}}));
    KovItem all{"coin", "AllAmount", engine::Cents(0), {}};
    for (auto [answer, sent] : {std::pair{engine::PrivacyAnswer::Reject, false},
                                {engine::PrivacyAnswer::Unanswered, false}, {engine::PrivacyAnswer::Accept, true}}) {
        engine::Privacy::Answer(answer);
        std::string body = KovSdk::GetInstance()->kovCallbackManager->BuildReviewJson("p@example.com", "a@example.com",
                                                                                       all, "1");
        EXPECT_EQ(body.find("adv-777") != std::string::npos, sent) << body;
        EXPECT_NE(body.find("\"deviceId\":\"device-42\""), std::string::npos) << body;
    }
}

TEST(PrivacyStore, AnAnswerIsKeptWithItsVersionAndTimeAndAnUnknownOneAsksAgain) {
    testsupport::TestEngine eng;
    EXPECT_TRUE(engine::Privacy::NeedsAnswer());
    engine::Privacy::Answer(engine::PrivacyAnswer::Choose, true, false);
    engine::PrivacyChoice c = engine::Privacy::Current();
    EXPECT_EQ(c.answer, engine::PrivacyAnswer::Choose);
    EXPECT_TRUE(c.personalisedAds);
    EXPECT_FALSE(c.analytics);
    EXPECT_EQ(c.version, engine::Privacy::kCurrentVersion);
    EXPECT_NEAR(static_cast<double>(c.time), static_cast<double>(engine::Clock::UnixSeconds()), 5.0);
    EXPECT_FALSE(engine::Privacy::NeedsAnswer());

    // An answer to an older text asks again; a garbled one counts as none.
    engine::Settings::SetInt("privacy.version", 0);
    EXPECT_TRUE(engine::Privacy::NeedsAnswer());
    engine::Settings::SetString("privacy.answer", "yes please");
    EXPECT_EQ(engine::Privacy::Current().answer, engine::PrivacyAnswer::Unanswered);
    EXPECT_FALSE(engine::Privacy::PersonalisedAds());
    engine::Privacy::Forget();
}
