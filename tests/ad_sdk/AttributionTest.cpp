// Install attribution: the info handed over once per run and the "attr_on" record.
#include <gtest/gtest.h>

#include "AdSdkFixture.h"
#include "ad_sdk/attribution/AttributionHelper.h"
#include "ad_sdk/attribution/VantraHelper.h"
#include "ad_sdk/attribution/VantraMono.h"
#include "platform/core/Object.h"

using namespace LumenSDKNS;
using adtest::AdSdkFixture;
using adtest::OJson;

namespace {

class AttributionTest : public AdSdkFixture {
protected:
    std::vector<AttributionInfo> got;
    AttributionInfoListener Listener() {
        // The lambda keeps the address of the fixture, so it must not be called once the test
        // object is gone.
        return [this](const AttributionInfo& i) { got.push_back(i); };
    }
    int AttrOnRecords() {
        int n = 0;
        // Counting also consumes: TakeBatch removes what it returns, so a second call sees only
        // newer records. It looks at one batch, and data[1] is the event name as long as the
        // record has one.
        for (auto& r : LumenSDKAnalytics::instance().TakeBatch()) n += r.data[1].second == "attr_on";
        return n;
    }
    // Has to run before StartFront, so that the vendor already has this answer when it is started.
    void Answer(const engine::vendor::AttributionVendor::Answer& a) { engine::vendor::AttributionVendor::Configure(a); }
};

TEST_F(AttributionTest, AnOrganicInstallIsDeliveredOnceWithEmptyCampaignFields) {
    Boot();
    LumenSDK::SetAttributionInfoListener(engine::Owner::Process(), Listener());  // before initialisation, as the facade does
    StartFront();
    EXPECT_TRUE(log().contains("find InternalObject auto"));
    Frames(20);
    EXPECT_TRUE(got.empty());  // the vendor answers after 0.5 s
    Frames(30);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].network, "Organic");
    // An organic install gives empty strings, not none, and so campaign, adgroup and createive
    // still appear as keys in the record below.
    EXPECT_EQ(got[0].campaign, "");
    EXPECT_EQ(got[0].adgroup, "");
    EXPECT_EQ(got[0].createive, "");

    Flush();
    auto on = SentEvents("attr_on");
    ASSERT_EQ(on.size(), 1u);
    OJson v = adtest::Value(on[0]);
    EXPECT_EQ(adtest::Keys(v), "attr_name,attr_version,attr_id,network,campaign,adgroup,createive");
    EXPECT_EQ(v["attr_name"], "vantra");
    EXPECT_EQ(v["attr_version"], "v0.0.5-vantra");
    EXPECT_EQ(v["attr_id"], engine::vendor::AttributionVendor::GetInstallId());
    EXPECT_EQ(v["network"], "Organic");
    EXPECT_EQ(on[0]["attrid"], v["attr_id"]);  // the vendor's id is the device info's attrid
}

// The facade that asked goes before the answer: it is not called, and the one delivery waits for
// the next listener.
TEST_F(AttributionTest, AListenerWhoseOwnerIsGoneIsNotCalledAndTheNextListenerGetsTheAnswer) {
    Boot();
    // This pointer plays the owner. The registration must not keep it alive, otherwise the reset
    // below would not end it and the listener would still be called.
    auto facade = std::make_shared<int>(0);
    int early = 0;
    LumenSDK::SetAttributionInfoListener(facade, [&early](const AttributionInfo&) { ++early; });
    StartFront();
    facade.reset();
    Frames(60);  // the vendor has answered
    EXPECT_EQ(early, 0);
    EXPECT_TRUE(got.empty());
    LumenSDK::SetAttributionInfoListener(engine::Owner::Process(), Listener());
    // No frame runs between registration and this check, so the stored answer is handed over
    // inside the call itself.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].network, "Organic");
}

TEST_F(AttributionTest, ANonOrganicAnswerWithoutCampaignLeavesItNone) {
    Boot();
    engine::vendor::AttributionVendor::Answer a;
    a.source = "ads_net";
    // The site id comes out as adgroup. Campaign is not set at all, which must stay
    // distinguishable from the empty string of an organic install.
    a.siteId = "site-3";
    a.delaySeconds = 0;
    Answer(a);
    StartFront();
    Frames(3);
    LumenSDK::SetAttributionInfoListener(engine::Owner::Process(), Listener());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].network, "ads_net");
    EXPECT_EQ(got[0].campaign, std::nullopt);
    EXPECT_EQ(got[0].adgroup, "site-3");
    EXPECT_EQ(got[0].createive, std::nullopt);
    Flush();
    auto on = SentEvents("attr_on");
    ASSERT_EQ(on.size(), 1u);
    // Fields that are none are left out of the record, so campaign and createive are missing as
    // keys here.
    EXPECT_EQ(adtest::Keys(adtest::Value(on[0])), "attr_name,attr_version,attr_id,network,adgroup");
}

TEST_F(AttributionTest, AnAnswerBeforeTheListenerIsDeliveredAtRegistrationAndNeverTwice) {
    Boot();
    StartFront();
    Frames(60);
    ASSERT_TRUE(AttributionHelper::GetInstance()->GetAttributionInfo().has_value());
    // The record belongs to the delivery, not to the vendor's answer: with the answer stored but
    // no listener, nothing is written.
    EXPECT_EQ(AttrOnRecords(), 0);  // nobody to tell yet
    LumenSDK::SetAttributionInfoListener(engine::Owner::Process(), Listener());
    EXPECT_EQ(got.size(), 1u);  // at once
    EXPECT_EQ(AttrOnRecords(), 1);

    // The vendor answers again in the same run, and a listener registers again.
    engine::GameObject* internal = engine::GameObject::Find("LumenSDK/InternalObject");
    ASSERT_NE(internal, nullptr);
    // Sends the message the vendor would send to this object, so a second answer arrives without
    // starting the vendor again.
    internal->SendMessage(engine::vendor::AttributionVendor::kConversionData,
                          R"({"install_status":"Non-organic","source":"late_net","campaign":"c2"})");
    LumenSDK::SetAttributionInfoListener(engine::Owner::Process(), Listener());
    Frames(10);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(AttrOnRecords(), 0);
    EXPECT_EQ(AttributionHelper::GetInstance()->GetAttributionInfo()->network, "late_net");  // replaced, not told
}

TEST_F(AttributionTest, WithoutAVendorKeyTheErrorIsLoggedAndNothingArrives) {
    Boot(R"({"androidTopOnKey":"mkey-5678"})");
    LumenSDK::SetAttributionInfoListener(engine::Owner::Process(), Listener());
    StartFront();
    // Long past the half second in which the vendor answers by default, so a late delivery would
    // be noticed.
    Frames(120);
    EXPECT_TRUE(log().contains("find error! no vantra key has set"));
    EXPECT_TRUE(got.empty());
}

TEST_F(AttributionTest, AFrontWithoutTheChildObjectGetsOneMade) {
    Boot();
    auto* go = engine::GameObject::Create("BareFront");
    // The front is added to a bare object here instead of through StartFront, so it finds no child
    // and has to create one together with its VantraMono.
    go->AddComponent<LumenSDK>();
    Frames(40);
    EXPECT_TRUE(log().contains("add InternalObject auto"));
    ASSERT_NE(go->FindChild("InternalObject"), nullptr);
    EXPECT_NE(go->FindChild("InternalObject")->GetComponent<VantraMono>(), nullptr);
    EXPECT_TRUE(AttributionHelper::GetInstance()->GetAttributionInfo().has_value());
}

}  // namespace
