#pragma once
// Static utilities of the ad SDK: debug log, time stamp, delayed call, network check, reading a
// shipped file and sending HTTP requests (all tasks run on the component given).
#include <cstdint>
#include <functional>
#include <string>

#include "ad_sdk/front/HttpBean.h"
#include "platform/core/Owner.h"
#include "platform/net/Http.h"

namespace engine {
class Component;
struct HttpRequest;
struct HttpResponse;
}  // namespace engine

namespace LumenSDKNS {

class LumenSDKBase {
public:
    static bool debug;
    static const std::string prefix;

    // Written only when `debug` is on.
    static void Log(const std::string& text);
    static void Log(const std::string& text, const std::string& error);

    static int64_t GetTimestamp();
    // Starts on `component` a task that waits `seconds` of game time and then calls `action`.
    static void DelayRun(engine::Component* component, double seconds, std::function<void()> action);
    static bool IsNetworkOk();
    // The screen width in pixels now.
    static int ScreenWidth();
    // Hands the text of StreamingAssets/<fileName> to `callback` ("" when missing or unreadable),
    // at once or, for a packaged (fetched) file, later while `owner` lives.
    static void ReadStreamAssetsFile(engine::Owner owner, const std::string& fileName,
                                     std::function<void(const std::string&)> callback);

    using SuccessFn = std::function<void(const std::string& text)>;
    using FailFn = std::function<void(int64_t code, const std::string& message)>;
    // Sends on a task of `component`; an HTTP error status or a network error logs
    // "oro: http request failed" and "oro:" + the error, then calls `fail`; otherwise `success`.
    static void HttpSend(engine::Component* component, const HttpBean& bean, SuccessFn success, FailFn fail);
    // Up to `retryTimes` sends on one task of `component`, `retryInterval` seconds apart after
    // each failure (an answer `success` returns false for counts as one); `last` runs once at
    // the end, unless the component goes first (which stops the task and its transfer).
    static void HttpSendWithRetry(engine::Component* component, const HttpBean& bean, int retryTimes,
                                  int retryInterval, std::function<bool(const std::string&)> success,
                                  FailFn fail, std::function<void(bool)> last);
    // The request a bean describes (POST bodies as JSON, 5 s time-out).
    static engine::HttpRequest BuildRequest(const HttpBean& bean);

    // Where requests go: the engine HTTP client unless replaced (tests). `done` may be called at
    // once or later, on the main thread.
    using Transport = engine::Http::Sender;
    static void SetHttpTransport(Transport transport);
    static void Reset();
};

}  // namespace LumenSDKNS
