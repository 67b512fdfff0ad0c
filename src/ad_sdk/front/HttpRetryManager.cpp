/*
 * Repeats a request until its answer is accepted or the attempts run out. Each callback holds a
 * shared pointer to the manager, so it must be owned by a shared_ptr before Send.
 */
#include "ad_sdk/front/HttpRetryManager.h"

#include "ad_sdk/front/LumenSDKBase.h"

namespace LumenSDKNS {

void HttpRetryManager::Send() {
    auto self = shared_from_this();
    LumenSDKBase::HttpSend(
        mono.get(), httpBean, [self](const std::string& text) { self->RetrySuccess(text); },
        [self](int64_t code, const std::string& message) { self->RetryFail(code, message); });
    // Counts the first attempt too: 3 becomes 2, 1 and 0, which makes three sends.
    retryTimes -= 1;
}

void HttpRetryManager::Retry() {
    auto self = shared_from_this();
    LumenSDKBase::DelayRun(mono.get(), retryInterval, [self] { self->Send(); });
}

void HttpRetryManager::RetrySuccess(const std::string& text) {
    // An answer that `success` rejects, or that has no `success` to judge it, uses up an attempt
    // like a failure.
    if (success && success(text)) {
        if (last) last(true);
        return;
    }
    if (retryTimes >= 1) {
        Retry();
        return;
    }
    if (fail) fail(-1, "http is success but parse erorr and retry time is limited");
    if (last) last(false);
}

void HttpRetryManager::RetryFail(int64_t code, const std::string& message) {
    if (retryTimes >= 1) {
        Retry();
        return;
    }
    if (fail) fail(-1, "retry time is limited " + std::to_string(code) + " " + message);
    if (last) last(false);
}

}  // namespace LumenSDKNS
