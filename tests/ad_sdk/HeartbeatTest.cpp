// The heartbeat's schedule in game time.
#include <gtest/gtest.h>

#include "ad_sdk/front/LumenSDK.h"
#include "ad_sdk/analytics/LumenSDKAnalytics.h"
#include "ad_sdk/analytics/LumenSDKHeartbeat.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "support/TestEngine.h"

using namespace LumenSDKNS;

namespace {

// An empty component that merely gives StartToSend a host to run on.
class Host : public engine::Component {};

TEST(LumenSDKHeartbeatTest, BeatsAtGrowingIntervalsThenEveryFiveMinutes) {
    testsupport::TestEngine eng;
    // The SDK keeps its state in singletons, so it is reset before and after the run; a leftover
    // record would show up as an extra beat.
    LumenSDK::ResetStatics();
    auto* host = engine::GameObject::Create("Host")->AddComponent<Host>();
    eng.Step(1);  // game time 0
    LumenSDKHeartbeat::instance().StartToSend(host);

    std::vector<std::pair<int, double>> beats;  // passTime, game time when recorded
    auto collect = [&] {
        for (auto& r : LumenSDKAnalytics::instance().TakeBatch()) {
            EXPECT_EQ(r.data[1].second, "heartbeat");
            // value is {"passTime":"N"}
            const std::string& v = r.data[0].second;
            // The text before N is 13 characters and the two after it make 15. For 310 the value
            // is 18 long, so 3 characters are taken from position 13.
            beats.emplace_back(std::stoi(v.substr(13, v.size() - 15)), engine::Time::time());
        }
    };
    collect();
    for (int i = 0; i < 1600; ++i) {
        eng.Step(1, 1.0);
        collect();
    }
    // The gaps double from 10 to 320 and then stay at 300: 310 + 320 = 630, then 930. The next
    // beat, at 1830, lies beyond the 1600 steps.
    std::vector<int> want = {0, 10, 30, 70, 150, 310, 630, 930, 1230, 1530};
    ASSERT_EQ(beats.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(beats[i].first, want[i]);
        EXPECT_DOUBLE_EQ(beats[i].second, want[i]);
    }
    LumenSDK::ResetStatics();
}

}  // namespace
