/*
 * Runs HTTP requests without blocking through one libcurl multi handle, and tells whether a host
 * has a route. Send stores a Transfer under an id and hands it to libcurl; Poll, run as a late
 * engine step, advances the transfers, builds the responses and calls the callbacks. Fetch puts a
 * coroutine awaiter on top: its answer waits in `fetches` until await_resume takes it. They share
 * the Client from HttpClient, which has no lock, so the calls belong on the thread that polls.
 * RegisterNetLayer has to come first, or nothing polls.
 */
#include "platform/net/Http.h"

#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/NetLayer.h"

namespace engine {

namespace {

// One request on its way. libcurl keeps raw pointers to this object, its errbuf and the request
// body, so it lives behind a unique_ptr and must not move or lose its body text before Release.
struct Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    Http::Callback done;
    Owner owner;
    std::string body;
    bool tooLarge = false;
    char errbuf[CURL_ERROR_SIZE] = {0};
    // Set when the transfer could not even start; it is reported on the next poll.
    bool failedToStart = false;
    std::string startError;
};

struct Client {
    CURLM* multi = nullptr;
    std::map<uint64_t, std::unique_ptr<Transfer>> transfers;
    // Fetches (Http::Fetch) by id: their answer once it came.
    std::map<uint64_t, std::optional<HttpResponse>> fetches;
    // Shared by transfers and by fetches sent through a custom Sender, so their ids cannot clash.
    // Reset does not restart it, so a stale id does not match a later request.
    uint64_t nextId = 1;
    bool hookInstalled = false;

    ~Client() {
        for (auto& [id, t] : transfers) Release(*t);
        transfers.clear();
        if (multi) curl_multi_cleanup(multi);
    }
    void Release(Transfer& t) {
        if (t.easy) {
            // libcurl wants an easy handle out of the pool before it is cleaned up, and the header
            // list has to outlive the handle that uses it.
            if (multi) curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headers) {
            curl_slist_free_all(t.headers);
            t.headers = nullptr;
        }
    }
};

Client& HttpClient() {
    static Client c;
    return c;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t WriteBody(char* data, size_t size, size_t nmemb, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * nmemb;
    // Counts what really arrives, which also stops a body whose length the server did not declare.
    if (t->body.size() + n > t->request.maxResponseBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

std::string ErrorText(const Transfer& t, CURLcode code) {
    // tooLarge comes first, because libcurl reports that abort as a mere write error.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return "response body larger than " + std::to_string(t.request.maxResponseBytes) + " bytes";
    if (t.errbuf[0]) return t.errbuf;
    return curl_easy_strerror(code);
}


// On false the handle and headers made so far stay in `t`; Send releases them.
bool Setup(Transfer& t, std::string& why) {
    t.easy = curl_easy_init();
    if (!t.easy) {
        why = "cannot create a transfer";
        return false;
    }
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    // A timeout of 0 or less sets 0, which to libcurl means no limit for the whole transfer and
    // its built-in default for the connect phase.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.request.timeoutMs > 0 ? t.request.timeoutMs : 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.request.timeoutMs > 0 ? t.request.timeoutMs : 0L);
    // The id, not a pointer: Poll looks it up and skips a transfer that is no longer there.
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(t.id)));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.request.maxResponseBytes));
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back to the caller as a plain 3xx response, which Poll does not mark as an
    // error.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    if (t.request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        // libcurl does not copy the body here; it reads it from t.request while sending. The
        // explicit size lets the body hold zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
    } else if (t.request.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        why = "unsupported method " + t.request.method;
        return false;
    }
    // No "100-continue" round trip before a body.
    t.headers = curl_slist_append(t.headers, "Expect:");
    for (auto& [k, v] : t.request.headers) {
        std::string line = k + ": " + v;
        // A line break would end the header early and turn the rest of the value into a header of
        // its own.
        if (line.find_first_of("\r\n") != std::string::npos) {
            why = "header " + k + " holds a line break";
            return false;
        }
        t.headers = curl_slist_append(t.headers, line.c_str());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    return true;
}

}  // namespace

// Once per process; a shutdown (between tests) drops what is in flight.
void RegisterNetLayer() {
    Client& c = HttpClient();
    if (c.hookInstalled) return;
    c.hookInstalled = true;
    Engine::SetLateStep(Owner::Process(), Engine::LateStep::Http, [] { Http::Poll(); });
    Engine::AddShutdownHook(Owner::Process(), [] { Http::Reset(); });
}

// `done` is not called from in here: a request that fails to start still gets an id and is stored
// like the others, and Poll reports it, so callers handle failures in one place.
uint64_t Http::Send(Owner owner, HttpRequest request, Callback done) {
    GlobalInit();
    Client& c = HttpClient();
    // Nothing polls the transfers then: say so rather than wait forever in silence.
    if (!c.hookInstalled) Log::Error("http: a request before RegisterNetLayer; its answer never comes");
    if (!c.multi) c.multi = curl_multi_init();
    auto t = std::make_unique<Transfer>();
    t->id = c.nextId++;
    t->request = std::move(request);
    t->done = std::move(done);
    t->owner = std::move(owner);
    std::string why;
    if (!c.multi) {
        t->failedToStart = true;
        t->startError = "cannot create the transfer pool";
    } else if (!Setup(*t, why)) {
        t->failedToStart = true;
        t->startError = why;
    } else if (curl_multi_add_handle(c.multi, t->easy) != CURLM_OK) {
        t->failedToStart = true;
        t->startError = "cannot start the transfer";
    }
    if (t->failedToStart) c.Release(*t);
    uint64_t id = t->id;
    c.transfers.emplace(id, std::move(t));
    return id;
}

uint64_t Http::Get(Owner owner, const std::string& url, long timeoutMs, Callback done) {
    HttpRequest r;
    r.method = "GET";
    r.url = url;
    r.timeoutMs = timeoutMs;
    return Send(std::move(owner), std::move(r), std::move(done));
}

uint64_t Http::Post(Owner owner, const std::string& url, std::string body,
                    std::vector<std::pair<std::string, std::string>> headers, long timeoutMs, Callback done) {
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = std::move(body);
    r.headers = std::move(headers);
    r.timeoutMs = timeoutMs;
    return Send(std::move(owner), std::move(r), std::move(done));
}

namespace {
// A fetch's answer lands in its entry, unless the fetch was cancelled (or answered) meanwhile.
void Deliver(uint64_t id, const HttpResponse& r) {
    auto& fetches = HttpClient().fetches;
    auto it = fetches.find(id);
    if (it != fetches.end() && !it->second) it->second = r;
}
}  // namespace

HttpFetch Http::Fetch(HttpRequest request, Sender via) {
    Client& c = HttpClient();
    // The entry stands for the fetch: the callbacks below find it only while the awaiter lives.
    auto box = std::make_shared<uint64_t>(0);
    Callback done = [box](const HttpResponse& r) { Deliver(*box, r); };
    uint64_t id;
    if (via) {
        // The entry and the box are filled before `via` runs, since it may answer at once; Deliver
        // would otherwise find no entry and drop the answer.
        id = c.nextId++;
        c.fetches.emplace(id, std::nullopt);
        *box = id;
        via(request, done);
    } else {
        // Send answers only from Poll, so filling the box afterwards is early enough. The process
        // can be the owner because the HttpFetch destructor cancels the fetch.
        id = Send(Owner::Process(), std::move(request), std::move(done));
        c.fetches.emplace(id, std::nullopt);
        *box = id;
    }
    return HttpFetch(id);
}

// False for an unknown id as well, so a wait ends after CancelAll and await_resume then reports it
// as cancelled.
bool Http::Pending(uint64_t id) {
    Client& c = HttpClient();
    if (c.transfers.count(id)) return true;
    auto it = c.fetches.find(id);
    return it != c.fetches.end() && !it->second;
}

HttpFetch::~HttpFetch() {
    // Zeroed first: a temporary destroyed twice finds nothing to cancel the second time.
    const uint64_t id = id_;
    id_ = 0;
    if (id) Http::Cancel(id);
}

// Like every wait, it takes at least one frame: an answer given at once is read the next frame.
bool HttpFetch::await_ready() const noexcept { return false; }

void HttpFetch::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    WaitWhile waiting([id = id_] { return Http::Pending(id); });
    waiting.await_suspend(h);
}

HttpResponse HttpFetch::await_resume() {
    auto& fetches = HttpClient().fetches;
    auto it = fetches.find(id_);
    HttpResponse r;
    if (it != fetches.end() && it->second) {
        r = std::move(*it->second);
    } else {
        // Dropped under the task (an engine shutdown): no answer.
        r.networkError = true;
        r.error = "cancelled";
    }
    if (it != fetches.end()) fetches.erase(it);
    // Zero tells the destructor that there is nothing left to cancel.
    id_ = 0;
    return r;
}

void Http::Cancel(uint64_t id) {
    Client& c = HttpClient();
    // With the entry gone, an answer that comes later finds nothing to fill. An id that matches
    // nothing is ignored.
    c.fetches.erase(id);
    auto it = c.transfers.find(id);
    if (it == c.transfers.end()) return;
    c.Release(*it->second);
    c.transfers.erase(it);
}

void Http::CancelAll() {
    Client& c = HttpClient();
    for (auto& [id, t] : c.transfers) c.Release(*t);
    c.transfers.clear();
    c.fetches.clear();
}

void Http::Reset() {
    // Handles leave the pool before it is closed; the null pointer below makes the next Send open
    // a new one.
    CancelAll();
    Client& c = HttpClient();
    // Closing the pool also closes the connections it keeps open for reuse.
    if (c.multi) curl_multi_cleanup(c.multi);
    c.multi = nullptr;
}

size_t Http::InFlight() { return HttpClient().transfers.size(); }

void Http::Poll() {
    Client& c = HttpClient();
    if (c.transfers.empty()) return;
    // Finished transfers leave the map before their callbacks run, so a callback may send or
    // cancel without upsetting a loop over it.
    std::vector<std::pair<std::unique_ptr<Transfer>, HttpResponse>> finished;

    for (auto it = c.transfers.begin(); it != c.transfers.end();) {
        if (it->second->failedToStart) {
            HttpResponse r;
            r.networkError = true;
            r.error = it->second->startError;
            finished.emplace_back(std::move(it->second), std::move(r));
            it = c.transfers.erase(it);
        } else {
            ++it;
        }
    }
    if (c.multi) {
        int running = 0;
        curl_multi_perform(c.multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(c.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            void* priv = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
            uint64_t id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(priv));
            auto it = c.transfers.find(id);
            if (it == c.transfers.end()) continue;
            // Refers to the Transfer on the heap, so it stays valid when the unique_ptr moves into
            // `finished`. The handle is released later, since libcurl's `msg` does not survive its
            // removal.
            Transfer& t = *it->second;
            HttpResponse r;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.code);
            if (msg->data.result != CURLE_OK) {
                r.networkError = true;
                r.error = ErrorText(t, msg->data.result);
                // A body cut short by, say, a timeout is still handed over; one over the limit is
                // not.
                if (!t.tooLarge && msg->data.result != CURLE_FILESIZE_EXCEEDED) r.body = std::move(t.body);
            } else {
                r.body = std::move(t.body);
                // The server did answer, so this is httpError rather than networkError, and the
                // body is kept: a 404 gives the error "HTTP/1.1 404" along with its page.
                if (r.code >= 400) {
                    r.httpError = true;
                    r.error = "HTTP/1.1 " + std::to_string(r.code);
                }
            }
            finished.emplace_back(std::move(it->second), std::move(r));
            c.transfers.erase(it);
        }
    }
    // Callbacks last: they may start new transfers.
    for (auto& [t, r] : finished) {
        c.Release(*t);
        if (Log::verbose()) {
            // Sizes only: bodies carry what the wire key protects, and a query could carry ids.
            const std::string& url = t->request.url;
            Log::Debug("http: " + t->request.method + " " + url.substr(0, url.find_first_of("?#")) + " -> " +
                       (r.networkError ? r.error : std::to_string(r.code)) + ", " +
                       std::to_string(t->request.body.size()) + " bytes out, " + std::to_string(r.body.size()) +
                       " bytes in");
        }
        // Checked right before each call, as an earlier callback in this loop may have ended the
        // owner.
        if (!t->done || !t->owner.alive()) continue;
        try {
            t->done(r);
        } catch (const std::exception& e) {
            Log::Error(std::string("http: completion of ") + t->request.url + " failed: " + e.what());
        }
    }
}

// Reports a route, not a live server: it sends nothing to the host itself, but the name lookup can
// block the caller.
NetworkReachability Network::Reachability(const std::string& url) {
    GlobalInit();
    CURLU* u = curl_url();
    if (!u) return NetworkReachability::NotReachable;
    std::string host, port = "80";
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* h = nullptr;
        char* p = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) host = h;
        // CURLU_DEFAULT_PORT fills in the scheme's port when the URL has none, such as 443 for
        // https.
        if (curl_url_get(u, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK && p) port = p;
        curl_free(h);
        curl_free(p);
    }
    curl_url_cleanup(u);
    // getaddrinfo wants an IPv6 address without the brackets a URL puts round it.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return NetworkReachability::NotReachable;

    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0 || !res)
        return NetworkReachability::NotReachable;
    bool route = false;
    // Connecting a datagram socket sends nothing; it only asks the kernel for a route.
    for (addrinfo* a = res; a && !route; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) continue;
        route = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        close(fd);
    }
    freeaddrinfo(res);
    return route ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

}  // namespace engine
