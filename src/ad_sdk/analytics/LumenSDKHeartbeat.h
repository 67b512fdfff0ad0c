#pragma once
// Records "heartbeat" with the game time since start, at growing intervals: at once, then after
// 10, 20, 40, 80, 160 and 320 s, then every 300 s (0, 10, 30, 70, 150, 310, 630, 930, 1230 ...).
#include "platform/core/Object.h"

namespace LumenSDKNS {

class LumenSDKHeartbeat {
public:
    static LumenSDKHeartbeat& instance();

    int nextInterval = 0;
    int interval = 10;
    int maxInterval = 300;
    engine::Ref<engine::Component> mono;

    void StartToSend(engine::Component* component);
    void SendHeartbeat();
    void Reset();
};

}  // namespace LumenSDKNS
