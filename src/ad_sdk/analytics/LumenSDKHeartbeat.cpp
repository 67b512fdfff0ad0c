/*
 * Records a heartbeat and schedules the next one through DelayRun, each call setting up its
 * successor; StartToSend begins the chain, so a second call would add another.
 */
#include "ad_sdk/analytics/LumenSDKHeartbeat.h"

#include <string>

#include "ad_sdk/front/LumenSDK.h"
#include "ad_sdk/front/LumenSDKBase.h"
#include "ad_sdk/analytics/LumenSDKEvent.h"
#include "platform/core/Time.h"

namespace LumenSDKNS {

LumenSDKHeartbeat& LumenSDKHeartbeat::instance() {
    static LumenSDKHeartbeat h;
    return h;
}

void LumenSDKHeartbeat::StartToSend(engine::Component* component) {
    mono = component;
    // Halved because SendHeartbeat doubles before it waits: 10 gives 5 here and a first delay of
    // 10.
    nextInterval = interval / 2;
    SendHeartbeat();
}

void LumenSDKHeartbeat::SendHeartbeat() {
    auto passTime = static_cast<int64_t>(engine::Time::time());
    LumenSDK::Log(LumenSDKEvent::HEARTBEAT, LogParams{{"passTime", std::to_string(passTime)}});
    // Compared before doubling, so 160 still becomes 320, and the step after that falls back to
    // 300.
    nextInterval = nextInterval < maxInterval ? nextInterval * 2 : maxInterval;
    LumenSDKBase::DelayRun(mono.get(), nextInterval, [] { LumenSDKHeartbeat::instance().SendHeartbeat(); });
}

void LumenSDKHeartbeat::Reset() {
    nextInterval = 0;
    interval = 10;
    maxInterval = 300;
    mono = nullptr;
}

}  // namespace LumenSDKNS
