/*
 * Collects records from several threads in one queue and posts them in batches to the log address.
 * UpdateSend counts a cool-down by frame time, then SendBatch takes records from the front, turns
 * them into one JSON body and hands it to the retrying sender. The queue is guarded by the mutex;
 * the cool-down and the addresses are not, so they belong to the thread that runs UpdateSend.
 */
#include "ad_sdk/analytics/LumenSDKAnalytics.h"

#include "ad_sdk/analytics/LogBody.h"
#include "ad_sdk/front/LumenSDKBase.h"
#include "platform/core/Time.h"
#include "platform/net/NetConfig.h"

namespace LumenSDKNS {

LumenSDKAnalytics::LumenSDKAnalytics() = default;

LumenSDKAnalytics& LumenSDKAnalytics::instance() {
    // Never destroyed: producers on other threads may add records while the process exits.
    static LumenSDKAnalytics* a = new LumenSDKAnalytics();
    return *a;
}

bool LumenSDKAnalytics::AddLog(LumenSDKLogItem record) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The check and the push share one lock, so two producers cannot both take the last place. The
    // older records stay and the newcomer is refused.
    if (queues.size() >= maxQueueSize) return false;
    queues.push_back(std::move(record));
    return true;
}

size_t LumenSDKAnalytics::QueueSize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queues.size();
}

// QueueSize takes the lock itself and the mutex is not recursive, so this must not be called with
// mutex_ held.
bool LumenSDKAnalytics::CanSend() { return QueueSize() > 0 && LumenSDKBase::IsNetworkOk(); }

void LumenSDKAnalytics::SetChn() { useChn = true; }

std::string LumenSDKAnalytics::CurrentUrl() const {
    if (!useChn) return postUrl.empty() ? engine::NetConfig::LogUrl() + kTrackPath : postUrl;
    if (!chnPostUrl.empty()) return chnPostUrl;
    const std::string chn = engine::NetConfig::ChnLogUrl();
    if (!chn.empty()) return chn + kTrackPath;
    // No alternate endpoint is set: the records still go somewhere that keeps them.
    return postUrl.empty() ? engine::NetConfig::LogUrl() + kTrackPath : postUrl;
}

void LumenSDKAnalytics::SetPostUrls(const std::string& post, const std::string& chn) {
    postUrl = post;
    chnPostUrl = chn;
}

void LumenSDKAnalytics::UpdateSend(engine::Component* component) {
    // The call that brings the count below zero only subtracts; the next one sends. With 0.01 s
    // left and a frame of 0.016 s the count becomes -0.006 and the batch leaves one frame later.
    if (sendCoolDown >= 0) {
        sendCoolDown -= engine::Time::deltaTime();
        return;
    }
    if (CanSend()) SendBatch(component);
    // Restarted even when nothing was sent, so an empty queue or a lost network is looked at again
    // after about 5 s instead of in each frame.
    sendCoolDown = COOL_DOWN;
}

std::vector<LumenSDKLogItem> LumenSDKAnalytics::TakeBatch() {
    std::vector<LumenSDKLogItem> batch;
    std::lock_guard<std::mutex> lock(mutex_);
    // A limit of zero or less still takes one record; cast directly, a negative limit would become
    // a huge size. With 250 queued and a limit of 100, three calls take 100, 100 and 50.
    size_t n = std::min(queues.size(), static_cast<size_t>(maxBatchSize > 0 ? maxBatchSize : 1));
    batch.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        batch.push_back(std::move(queues.front()));
        queues.pop_front();
    }
    return batch;
}

void LumenSDKAnalytics::SendBatch(engine::Component* component) {
    std::vector<LumenSDKLogItem> batch = TakeBatch();
    if (batch.empty()) return;
    std::vector<LumenSDKLogItem::Entries> records;
    records.reserve(batch.size());
    // The device fields are joined here and not in AddLog, so a record queued before they were
    // known can still get them.
    for (auto& item : batch) records.push_back(item.ToMap());
    std::string body = LogBody::Encode(records);
    std::string url = CurrentUrl();
    // The device identifiers stay out of the log; the body sent is unchanged.
    if (LumenSDKBase::debug)
        LumenSDKBase::Log(url + " " + LogBody::Encode(records, true) + " " + std::to_string(body.size()));

    HttpBean bean;
    bean.method = HttpMethod::POSTJSON;
    bean.url = url;
    bean.headers = {{"x-log-apiversion", "0.6.0"}, {"x-log-bodyrawsize", std::to_string(body.size())}};
    // Moved only after the size header has been built from it; `body` must not be read below this
    // point.
    bean.rawbody = std::move(body);
    // The success callback accepts whatever text arrives, so only failed requests are repeated.
    // The last callback ignores its flag and puts the cool-down below zero, so a backlog goes on
    // with the next UpdateSend instead of waiting 5 s.
    LumenSDKBase::HttpSendWithRetry(
        component, bean, 3, 5,
        [](const std::string&) {
            LumenSDKBase::Log("send log success");
            return true;
        },
        [](int64_t, const std::string&) { LumenSDKBase::Log("send log fail"); },
        [](bool) { LumenSDKAnalytics::instance().sendCoolDown = -1; });
}

void LumenSDKAnalytics::Reset() {
    // Declared outside the locked block, so the old records are destroyed after the lock is
    // released and producers wait only for the swap.
    std::deque<LumenSDKLogItem> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(dropped, queues);
    }
    sendInterval = 5;
    maxBatchSize = 100;
    maxQueueSize = 1000;
    sendCoolDown = 3.0f;
    postUrl.clear();
    chnPostUrl.clear();
    useChn = false;
}

}  // namespace LumenSDKNS
