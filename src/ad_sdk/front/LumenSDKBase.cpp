/*
 * Wraps engine services for the rest of the SDK: debug logging, delayed calls, file reading and
 * HTTP. Work that takes time runs as a coroutine on the component passed in, so it lasts no longer
 * than its host. Both send calls turn the bean into an engine request up front, then hand it to a
 * task that fetches it through the current transport and reports by callback. That transport is
 * the state shared between calls, and a mutex guards it.
 */
#include "ad_sdk/front/LumenSDKBase.h"

#include <memory>
#include <mutex>

#include "platform/core/Application.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/net/Http.h"
#include "platform/ui/render/Screen.h"
#include "platform/vendor/DeviceBridge.h"

namespace LumenSDKNS {

bool LumenSDKBase::debug = false;
const std::string LumenSDKBase::prefix = "[LumenSDK]";

namespace {

struct Hooks {
    std::mutex mutex;
    LumenSDKBase::Transport transport;
};

// A function-local static is built on first use, so the transport can be set or read even while
// other files' statics are still being initialised.
Hooks& BaseHooks() {
    static Hooks h;
    return h;
}

// The action is taken by value because the coroutine outlives the DelayRun call that starts it; a
// reference would dangle after the wait.
engine::Routine DelayTask(double seconds, std::function<void()> action) {
    co_await engine::WaitSeconds(seconds);
    if (action) action();
}

// Returns a copy made under the lock, so the lock is released before the transfer starts and is
// never held across a co_await.
LumenSDKBase::Transport CurrentTransport() {
    std::lock_guard<std::mutex> lock(BaseHooks().mutex);
    return BaseHooks().transport;
}

// The failure of an answer that is not ok, logged.
std::string FailureOf(const engine::HttpResponse& r) {
    // A transport error keeps its own text; otherwise the status stands in, so a 404 with an empty
    // error becomes "HTTP 404".
    std::string error = r.error.empty() ? "HTTP " + std::to_string(r.code) : r.error;
    engine::Log::Warning("oro: http request failed");
    engine::Log::Warning("oro:" + error);
    return error;
}

// The request belongs to the task: stopping it (or its host going) cancels the transfer.
engine::Routine SendTask(engine::HttpRequest request, LumenSDKBase::SuccessFn success, LumenSDKBase::FailFn fail) {
    const engine::HttpResponse r = co_await engine::Http::Fetch(std::move(request), CurrentTransport());
    if (!r.ok()) {
        const std::string error = FailureOf(r);
        if (fail) fail(r.code, error);
        co_return;
    }
    if (success) success(r.body);
}

// Up to `times` sends, `interval` seconds of game time apart after each failure (an answer
// `success` does not take counts as one). The whole round is one task: its host going stops it,
// the transfer under way included, and nothing of it runs afterwards.
engine::Routine RetryTask(engine::HttpRequest request, int times, int interval,
                          std::function<bool(const std::string&)> success, LumenSDKBase::FailFn fail,
                          std::function<void(bool)> last) {
    for (;;) {
        // Counts this send before its result is known. With times = 3 and interval = 5 the sends
        // leave 2, 1 and 0: the first two failures each wait 5 seconds, the third ends the round
        // without a wait.
        times -= 1;
        // The request is not moved, since a later round sends it again. The transport is read anew
        // each time, so one replaced during the wait serves the next send.
        const engine::HttpResponse r = co_await engine::Http::Fetch(request, CurrentTransport());
        std::string failure;
        if (!r.ok()) {
            const std::string error = FailureOf(r);
            // Overwritten each round, so `fail` hears only about the final one. The code it gets
            // is always -1; the status survives in the text, as in "retry time is limited 503 HTTP
            // 503".
            failure = "retry time is limited " + std::to_string(r.code) + " " + error;
        } else if (success && success(r.body)) {
            if (last) last(true);
            co_return;
        } else {
            failure = "http is success but parse erorr and retry time is limited";
        }
        if (times < 1) {
            // `fail` comes before `last`, so `last` can serve as the closing step on either
            // outcome.
            if (fail) fail(-1, failure);
            if (last) last(false);
            co_return;
        }
        co_await engine::WaitSeconds(interval);
    }
}

}  // namespace

void LumenSDKBase::Log(const std::string& text) {
    if (debug) engine::Log::Info(prefix + text);
}

void LumenSDKBase::Log(const std::string& text, const std::string& error) {
    // The error line is held back too when `debug` is off, although it is written at error level.
    if (!debug) return;
    engine::Log::Info(prefix + text);
    engine::Log::Error(error);
}

int64_t LumenSDKBase::GetTimestamp() { return engine::Clock::UnixSeconds(); }

void LumenSDKBase::DelayRun(engine::Component* component, double seconds, std::function<void()> action) {
    if (!component || component->destroyed()) {
        engine::Log::Error(prefix + "DelayRun without a live component; the action never runs");
        return;
    }
    component->StartCoroutine(DelayTask(seconds, std::move(action)));
}

bool LumenSDKBase::IsNetworkOk() { return engine::vendor::DeviceBridge::Network() != engine::vendor::NetworkKind::None; }

int LumenSDKBase::ScreenWidth() { return engine::Screen::width(); }

void LumenSDKBase::ReadStreamAssetsFile(engine::Owner owner, const std::string& fileName,
                                       std::function<void(const std::string&)> callback) {
    std::string path = engine::Application::streamingAssetsPath() + "/" + fileName;
    // A path with a scheme is a URL that plain file access cannot open, so it is fetched instead.
    // The callback then comes later, whereas a local file is answered before this call returns;
    // callers must cope with both.
    if (path.find("://") != std::string::npos) {
        engine::Http::Get(std::move(owner), path, 5000, [callback](const engine::HttpResponse& r) {
            if (callback) callback(r.ok() ? r.body : std::string());
        });
        return;
    }
    std::string text;
    // A failed read may leave part of the file in `text`; clearing it makes failure look the same
    // as an empty file.
    if (!engine::ReadFile(path, text)) text.clear();
    if (callback && owner.alive()) callback(text);
}

engine::HttpRequest LumenSDKBase::BuildRequest(const HttpBean& bean) {
    engine::HttpRequest req;
    req.url = bean.url;
    req.timeoutMs = 5000;
    // A GET drops the bean's rawbody. POST and POSTJSON are treated alike: both send rawbody
    // unchanged, labelled as JSON.
    if (bean.method == HttpMethod::GET) {
        req.method = "GET";
    } else {
        req.method = "POST";
        req.body = bean.rawbody;
        req.headers.emplace_back("Content-Type", "application/json;charset=utf-8");
    }
    // Added after Content-Type in the bean's order; nothing already in the list is replaced.
    for (auto& h : bean.headers) req.headers.push_back(h);
    return req;
}

void LumenSDKBase::HttpSend(engine::Component* component, const HttpBean& bean, SuccessFn success, FailFn fail) {
    if (!component || component->destroyed()) {
        engine::Log::Error(prefix + "HttpSend without a live component; nothing sent");
        // Here `fail` runs before HttpSend returns, not later from a task, so the caller's state
        // must be ready before the call.
        if (fail) fail(-1, "no component to run the request");
        return;
    }
    // The bean is converted now, so the caller may change or drop it once this returns.
    component->StartCoroutine(SendTask(BuildRequest(bean), std::move(success), std::move(fail)));
}

void LumenSDKBase::HttpSendWithRetry(engine::Component* component, const HttpBean& bean, int retryTimes,
                                     int retryInterval, std::function<bool(const std::string&)> success,
                                     FailFn fail, std::function<void(bool)> last) {
    if (!component || component->destroyed()) {
        engine::Log::Error(prefix + "HttpSendWithRetry without a live component; nothing sent");
        if (fail) fail(-1, "no component to run the request");
        // Reported even though nothing was sent, so a caller that waits for `last` to carry on is
        // not left hanging.
        if (last) last(false);
        return;
    }
    component->StartCoroutine(RetryTask(BuildRequest(bean), retryTimes, retryInterval, std::move(success),
                                        std::move(fail), std::move(last)));
}

// Applies from the next send on; a transfer under way keeps the copy it was started with.
void LumenSDKBase::SetHttpTransport(Transport transport) {
    std::lock_guard<std::mutex> lock(BaseHooks().mutex);
    BaseHooks().transport = std::move(transport);
}

void LumenSDKBase::Reset() {
    debug = false;
    std::lock_guard<std::mutex> lock(BaseHooks().mutex);
    BaseHooks().transport = nullptr;
}

}  // namespace LumenSDKNS
