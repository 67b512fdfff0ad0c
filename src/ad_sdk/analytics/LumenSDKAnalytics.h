#pragma once
// The analytics queue and its batch sender. Records may be added from any thread; sending runs
// as tasks on the front component, once per frame after initialisation.
//
// Kept as the service expects it: a batch counts as sent whatever the answer's body says; a batch
// whose three attempts fail is lost; a further batch may go out while one is still in flight.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "ad_sdk/analytics/LumenSDKLogItem.h"

namespace engine {
class Component;
}

namespace LumenSDKNS {

class LumenSDKAnalytics {
public:
    static LumenSDKAnalytics& instance();

    int sendInterval = 5;  // not used
    int maxBatchSize = 100;
    size_t maxQueueSize = 1000;
    static constexpr float COOL_DOWN = 5.0f;
    float sendCoolDown = 3.0f;
    // Full addresses; empty: the net settings' log-collection address (alternate: its alternate
    // endpoint, falling back to the main one when that is unset) plus kTrackPath.
    std::string postUrl;
    std::string chnPostUrl;
    bool useChn = false;

    static constexpr const char* kTrackPath = "/logstores/sdklog/track";

    // False (and the record dropped) when the queue is full.
    bool AddLog(LumenSDKLogItem record);
    // The per-frame step.
    void UpdateSend(engine::Component* component);
    // Sends to the alternate endpoint from now on.
    void SetChn();
    std::string CurrentUrl() const;
    bool CanSend();
    size_t QueueSize();
    // Takes up to maxBatchSize records from the front of the queue.
    std::vector<LumenSDKLogItem> TakeBatch();

    // Both endpoints (full addresses).
    void SetPostUrls(const std::string& post, const std::string& chn);
    // Empties the queue and restores the starting values (engine shutdown, tests).
    void Reset();

private:
    LumenSDKAnalytics();
    void SendBatch(engine::Component* component);
    std::mutex mutex_;
    std::deque<LumenSDKLogItem> queues;
};

}  // namespace LumenSDKNS
