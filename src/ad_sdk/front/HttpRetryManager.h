#pragma once
// Sends one request up to `retryTimes` times, `retryInterval` seconds apart after each failure.
#include <functional>
#include <memory>
#include <string>

#include "ad_sdk/front/HttpBean.h"
#include "platform/core/Object.h"

namespace LumenSDKNS {

class HttpRetryManager : public std::enable_shared_from_this<HttpRetryManager> {
public:
    engine::Ref<engine::Component> mono;
    HttpBean httpBean;
    int retryTimes = 0;
    int retryInterval = 0;
    std::function<bool(const std::string&)> success;  // true: done
    std::function<void(int64_t, const std::string&)> fail;
    std::function<void(bool)> last;                   // once, at the very end

    void Send();
    void RetrySuccess(const std::string& text);
    void RetryFail(int64_t code, const std::string& message);

private:
    void Retry();
};

}  // namespace LumenSDKNS
