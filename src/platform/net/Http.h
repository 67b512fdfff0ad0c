#pragma once
// HTTP client on libcurl's multi interface. Transfers advance once per frame on the main thread
// (a late hook installed at first use; Http::Poll may also be called directly) and their callbacks
// run there, never inside Send. A request whose owner is gone completes without its callback.
//
// Inside a task, await the answer instead of passing a callback; stopping the task (or its host
// going away) cancels the transfer:
//   engine::HttpResponse r = co_await engine::Http::Fetch(request);
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "platform/core/Owner.h"

namespace engine {

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    long timeoutMs = 5000;
    size_t maxResponseBytes = 4u * 1024u * 1024u;
};

struct HttpResponse {
    long code = 0;              // HTTP status; 0 when no answer came
    std::string error;          // "" on success
    std::string body;
    bool networkError = false;  // no usable answer (refused, time-out, body too large, ...)
    bool httpError = false;     // an answer with status >= 400
    bool ok() const { return !networkError && !httpError; }
};

class HttpFetch;

class Http {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    // Another way to send a request (a test's stand-in): answers through `done`, at once or later,
    // on the main thread. An answer to a fetch that was cancelled meanwhile is dropped.
    using Sender = std::function<void(const HttpRequest&, Callback done)>;

    // Starts a transfer; returns its id (never 0). `done` runs only while `owner` lives.
    static uint64_t Send(Owner owner, HttpRequest request, Callback done);
    static uint64_t Get(Owner owner, const std::string& url, long timeoutMs, Callback done);
    static uint64_t Post(Owner owner, const std::string& url, std::string body,
                         std::vector<std::pair<std::string, std::string>> headers, long timeoutMs,
                         Callback done);
    // Starts a transfer whose answer a task awaits (see HttpFetch). With `via`, the request goes
    // there instead of the network.
    static HttpFetch Fetch(HttpRequest request, Sender via = {});
    // Drops a transfer; its callback never runs.
    static void Cancel(uint64_t id);
    static void CancelAll();
    // Drops every transfer and closes kept-alive connections (engine shutdown).
    static void Reset();
    // Advances transfers and delivers finished ones (engine hook; tests may call it).
    static void Poll();
    static size_t InFlight();
    // Whether transfer `id` is still waiting for its answer (false once answered or cancelled).
    static bool Pending(uint64_t id);
};

// The awaiter of Http::Fetch: the task resumes in the task phase of the first frame after the
// answer came (never in the frame it was sent), with the answer. The transfer belongs to the awaiter: destroying it unanswered (the task stopped, its
// host destroyed) cancels the transfer. It holds only the transfer's id, so it may be awaited as
// a temporary (a destroyed-twice temporary cancels nothing twice).
class HttpFetch {
public:
    explicit HttpFetch(uint64_t id) : id_(id) {}
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;
    ~HttpFetch();

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    HttpResponse await_resume();
    uint64_t id() const { return id_; }

private:
    uint64_t id_;
};

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class Network {
public:
    // The host of `url` resolves and a route to it exists; loopback counts as the local network.
    static NetworkReachability Reachability(const std::string& url);
};

}  // namespace engine
