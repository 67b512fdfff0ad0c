#pragma once
// HTTP client on libcurl's multi interface. Transfers advance once per frame on the main thread
// (a late hook installed at first use; Http::Poll may also be called directly) and their callbacks
// run there, never inside Send. A request whose owner is gone completes without its callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// Who a request belongs to: the callback only runs while the owner is alive (see Owner.h).
using HttpOwner = Owner;

class Http {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    // Starts a transfer; returns its id (never 0).
    static uint64_t Send(HttpRequest request, Callback done, HttpOwner owner = {});
    static uint64_t Get(const std::string& url, long timeoutMs, Callback done, HttpOwner owner = {});
    static uint64_t Post(const std::string& url, std::string body,
                         std::vector<std::pair<std::string, std::string>> headers, long timeoutMs,
                         Callback done, HttpOwner owner = {});
    // Drops a transfer; its callback never runs.
    static void Cancel(uint64_t id);
    static void CancelAll();
    // Drops every transfer and closes kept-alive connections (engine shutdown).
    static void Reset();
    // Advances transfers and delivers finished ones (engine hook; tests may call it).
    static void Poll();
    static size_t InFlight();
};

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class Network {
public:
    // The host of `url` resolves and a route to it exists; loopback counts as the local network.
    static NetworkReachability Reachability(const std::string& url);
};

}  // namespace engine
