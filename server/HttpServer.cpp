#include "HttpServer.h"

// Asio's awaitable.hpp uses std::exchange without including <utility> in this release.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ServerContext.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

namespace {

constexpr size_t kHeaderLimit = 16 * 1024;  // request line and headers together
constexpr size_t kPathLogLimit = 128;       // characters of a path in the access log
constexpr size_t kHeadRead = 4096;          // first read of a request

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX to its byte; anything else as it stands ('+' stays '+': this is a path, not a form).
std::string DecodePath(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size()) {
            const int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(in[i]);
    }
    return out;
}

// Method and path are the client's text: escaped and clipped like any device text, and a space
// escaped too, so the line's fields stay where a reader expects them.
std::string ForLog(const std::string& text, size_t max) {
    std::string clipped = ClipForLog(text, max);
    std::string out;
    out.reserve(clipped.size());
    for (char c : clipped) {
        if (c == ' ') out += "\\x20";
        else out.push_back(c);
    }
    return out;
}

void AppendNumber(std::string& out, long long v) {
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%lld", v);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
}

// A header value of ours never carries a line break into the answer.
std::string HeaderValue(const std::string& v) {
    std::string out;
    for (char c : v)
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

long long Millis(std::chrono::milliseconds d) { return static_cast<long long>(d.count()); }

}  // namespace

// ---- message helpers -------------------------------------------------------------------------

bool Request::has_header(const std::string& name) const {
    for (auto& [k, v] : headers)
        if (SameName(k, name)) return true;
    return false;
}

std::string Request::get_header_value(const std::string& name) const {
    for (auto& [k, v] : headers)
        if (SameName(k, name)) return v;
    return "";
}

void Response::set_header(const std::string& name, const std::string& value) {
    for (auto& [k, v] : headers)
        if (SameName(k, name)) {
            v = value;
            return;
        }
    headers.emplace_back(name, value);
}

std::string Response::get_header_value(const std::string& name) const {
    for (auto& [k, v] : headers)
        if (SameName(k, name)) return v;
    return "";
}

void RouteTable::Add(std::string method, std::string path, RunOn runOn, Handler handler, LoopFirst loopFirst) {
    routes_.push_back(Route{std::move(method), std::move(path), runOn, std::move(handler), std::move(loopFirst)});
}

const Route* RouteTable::Find(const std::string& method, const std::string& path) const {
    const std::string& m = method == "HEAD" ? std::string("GET") : method;
    for (const Route& r : routes_)
        if (r.path == path && r.method == m) return &r;
    return nullptr;
}

// ---- the store pool ----------------------------------------------------------------------------

namespace {

// A fixed set of threads over a bounded queue. TryPost never waits: a full queue is the caller's
// answer to give.
class WorkPool {
public:
    WorkPool(size_t threads, size_t queue) : cap_(queue) {
        threads = std::max<size_t>(threads, 1);
        for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
    }
    ~WorkPool() { Stop(); }
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    bool TryPost(std::function<void()>& task) {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_);
            if (stop_ || q_.size() >= cap_ + idle_) return false;
            q_.push_back(std::move(task));
            wake = WakeOne();
        }
        if (wake) cv_.notify_one();
        return true;
    }
    size_t Queued() {
        std::lock_guard<std::mutex> lock(m_);
        return q_.size();
    }
    // Runs what is queued, then joins the threads.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        for (auto& t : threads_)
            if (t.joinable()) t.join();
        threads_.clear();
    }

private:
    // One sleeping worker is woken at a time: a burst of quick work is drained by the first one
    // awake instead of waking (and switching to) a thread per request, and a worker that takes a
    // task with more behind it wakes the next, so work that blocks still spreads over the pool.
    bool WakeOne() {
        if (wakes_ > 0 || idle_ == 0) return false;
        ++wakes_;
        return true;
    }
    void Loop() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            if (q_.empty()) {
                if (stop_) return;
                ++idle_;
                cv_.wait(lock);
                --idle_;
                if (wakes_ > 0) --wakes_;
                continue;
            }
            std::function<void()> task = std::move(q_.front());
            q_.pop_front();
            const bool wake = !q_.empty() && WakeOne();
            lock.unlock();
            if (wake) cv_.notify_one();
            task();
            task = nullptr;  // its captures go before the next wait
            lock.lock();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> q_;
    size_t cap_;
    size_t idle_ = 0;   // waiting workers: a task for one of them does not count against the queue
    size_t wakes_ = 0;  // notified workers not yet awake
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

struct Exchange {
    Request req;
    Response res;
    std::string note;
};

// Runs the loop-side try of `route` for `ex` on the loop; true when it answered. When it did not,
// its remarks and any answer it began are dropped and the pool handler starts afresh.
bool RunLoopFirst(const Route& route, Exchange& ex) {
    if (!route.loopFirst) return false;
    TakeRequestNote();
    bool answered = false;
    try {
        answered = route.loopFirst(ex.req, ex.res);
    } catch (...) {
        answered = false;  // the pool handler runs it again and reports the failure
    }
    if (!answered) {
        TakeRequestNote();
        ex.res = Response{};
        return false;
    }
    ex.note = TakeRequestNote();
    return true;
}

// Runs `route` for `ex` on the calling thread: the handler's remarks go with the exchange.
void RunHandler(const Route& route, Exchange& ex) {
    TakeRequestNote();
    try {
        route.handler(ex.req, ex.res);
    } catch (const std::exception& e) {
        NoteRequest(std::string("handler failed: ") + e.what());
        ex.res = Response{};
        ex.res.status = 500;
        ex.res.set_content("internal error", "text/plain");
    } catch (...) {
        NoteRequest("handler failed: unknown error");
        ex.res = Response{};
        ex.res.status = 500;
        ex.res.set_content("internal error", "text/plain");
    }
    ex.note = TakeRequestNote();
}

enum class Offloaded { Done, Busy, Late };

class Session;

}  // namespace

// ---- the loop ------------------------------------------------------------------------------------

class HttpServer::Impl {
public:
    Impl(RouteTable routes, HttpLimits limits, LogLine log)
        : routes_(std::move(routes)),
          limits_(limits),
          log_(std::move(log)),
          pool_(limits.workers, limits.queue),
          probe_(1, 64) {}

    void Log(const std::string& line) {
        if (log_) log_(line);
    }

    // Runs `route` on `pool`; completes on the loop with Done, Busy (queue full) or Late (no
    // answer within `deadline`, when it is above zero).
    template <typename Token>
    auto Offload(WorkPool& pool, std::shared_ptr<Exchange> ex, const Route* route, Clock::duration deadline,
                 Token&& token) {
        return asio::async_initiate<Token, void(Offloaded)>(
            [this, &pool, ex, route, deadline](auto handler) {
                using H = std::decay_t<decltype(handler)>;
                // Touched on the loop thread only: by the posted completion and by the timer.
                struct Wait {
                    std::optional<H> handler;
                    std::optional<asio::steady_timer> timer;
                };
                auto wait = std::make_shared<Wait>();
                wait->handler.emplace(std::move(handler));
                auto finish = [wait](Offloaded how) {
                    if (!wait->handler) return;
                    H h = std::move(*wait->handler);
                    wait->handler.reset();
                    if (wait->timer) wait->timer->cancel();
                    h(how);
                };
                // The loop keeps running until the work is back, also while it stops.
                auto work = std::make_shared<asio::executor_work_guard<asio::io_context::executor_type>>(
                    io_.get_executor());
                auto done = std::make_shared<decltype(finish)>(finish);
                std::function<void()> task = [this, ex, route, done, work]() mutable {
                    RunHandler(*route, *ex);
                    asio::post(io_, [done]() { (*done)(Offloaded::Done); });
                    done.reset();
                    work->reset();
                };
                if (!pool.TryPost(task)) {
                    asio::post(io_, [finish]() { finish(Offloaded::Busy); });
                    return;
                }
                if (deadline > Clock::duration::zero()) {
                    wait->timer.emplace(io_, deadline);
                    wait->timer->async_wait([finish](const error_code& ec) {
                        if (!ec) finish(Offloaded::Late);
                    });
                }
            },
            token);
    }

    asio::awaitable<void> Accept();
    void BeginStop();

    asio::io_context io_{1};
    tcp::acceptor acceptor_{io_};
    RouteTable routes_;
    HttpLimits limits_;
    LogLine log_;
    WorkPool pool_;
    WorkPool probe_;
    int port_ = 0;

    // Loop thread only.
    bool stopping_ = false;
    std::list<Session*> sessions_;
    Clock::time_point lastRefusalLog_{};
    size_t refusedSinceLog_ = 0;

    std::atomic<size_t> open_{0};
    std::thread thread_;
    std::atomic<bool> stopAsked_{false};
};

namespace {

// One connection: a coroutine that reads a request, has it answered and writes the answer, and a
// deadline watch that closes the socket when the current phase has run out of time.
class Session : public std::enable_shared_from_this<Session> {
public:
    enum class Phase { Idle, Header, Body, Work, Write };

    Session(HttpServer::Impl& srv, tcp::socket socket)
        : srv_(srv), socket_(std::move(socket)), timer_(srv.io_), buffer_(kHeaderLimit + 4096) {}

    void Start() {
        where_ = srv_.sessions_.insert(srv_.sessions_.end(), this);
        ++srv_.open_;
        HttpServer::Impl* srv = &srv_;
        // A failure outside the handlers (out of memory) ends this connection, not the loop.
        asio::co_spawn(srv_.io_, Run(shared_from_this()), [srv](std::exception_ptr e) {
            if (!e) return;
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                srv->Log(std::string("connection failed: ") + x.what());
            } catch (...) {
                srv->Log("connection failed");
            }
        });
    }
    ~Session() {
        if (!closed_) End();
    }

    // The server is stopping: a connection not in the middle of answering closes now; one that is
    // closes after its answer.
    void Shutdown() {
        if (phase_ == Phase::Idle || phase_ == Phase::Header || phase_ == Phase::Body) CloseSocket();
    }

private:
    static asio::awaitable<void> Run(std::shared_ptr<Session> self);

    const HttpLimits& limits() const { return srv_.limits_; }

    void Watch(std::chrono::milliseconds d) {
        watching_ = true;
        timedOut_ = false;
        deadline_ = Clock::now() + d;
        // A later deadline is taken up when the armed wait ends; only an earlier one re-arms now.
        if (armed_ && timer_.expiry() <= deadline_) return;
        Arm();
    }
    void Unwatch() { watching_ = false; }
    void Arm() {
        armed_ = true;
        timer_.expires_at(deadline_);
        timer_.async_wait([self = shared_from_this()](const error_code& ec) { self->OnTimer(ec); });
    }
    void OnTimer(const error_code& ec) {
        if (ec == asio::error::operation_aborted) return;  // replaced by a newer wait, or closed
        armed_ = false;
        if (closed_ || !watching_) return;
        if (Clock::now() >= deadline_) {
            timedOut_ = true;
            CloseSocket();
            return;
        }
        Arm();
    }
    void CloseSocket() {
        error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }
    void End() {
        if (closed_) return;
        closed_ = true;
        CloseSocket();
        timer_.cancel();
        srv_.sessions_.erase(where_);
        --srv_.open_;
    }

    // Reading a request failed: answers what deserves an answer, logs a cut-off sender.
    asio::awaitable<void> ReadFailed(const error_code& ec, Phase phase);
    asio::awaitable<void> WriteError(int status, const char* text);

    HttpServer::Impl& srv_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::string head_;
    std::list<Session*>::iterator where_;
    Phase phase_ = Phase::Idle;
    Clock::time_point deadline_{};
    bool watching_ = false;
    bool armed_ = false;
    bool timedOut_ = false;
    bool closed_ = false;
};

std::string StatusLine(int status) {
    std::string line = "HTTP/1.1 ";
    AppendNumber(line, status);
    line += ' ';
    const auto reason = bhttp::obsolete_reason(bhttp::int_to_status(static_cast<unsigned>(status)));
    line.append(reason.data(), reason.size());
    line += "\r\n";
    return line;
}

asio::awaitable<void> Session::WriteError(int status, const char* text) {
    head_ = StatusLine(status);
    const std::string body = std::string(text) + "\n";
    head_ += "Content-Type: text/plain\r\nContent-Length: ";
    AppendNumber(head_, static_cast<long long>(body.size()));
    head_ += "\r\n";
    for (auto& [k, v] : srv_.routes_.everyAnswer()) head_.append(HeaderValue(k)).append(": ").append(HeaderValue(v)).append("\r\n");
    head_ += "Connection: close\r\n\r\n";
    head_ += body;
    phase_ = Phase::Write;
    Watch(limits().idleTimeout);
    error_code ec;
    co_await asio::async_write(socket_, asio::buffer(head_), asio::redirect_error(asio::use_awaitable, ec));
}

asio::awaitable<void> Session::ReadFailed(const error_code& ec, Phase phase) {
    const char* part = phase == Phase::Header ? "headers" : "body";
    if (timedOut_) {
        const auto limit = phase == Phase::Header ? limits().headerTimeout : limits().bodyTimeout;
        std::string line = "connection cut off: request ";
        line += part;
        line += " not complete within ";
        AppendNumber(line, Millis(limit));
        line += " ms";
        srv_.Log(line);
        co_return;
    }
    if (ec.category() != bhttp::make_error_code(bhttp::error::end_of_stream).category()) co_return;  // gone
    if (ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message) co_return;
    int status = 400;
    const char* text = "bad request";
    if (ec == bhttp::error::body_limit) {
        status = 413;
        text = "payload too large";
    } else if (ec == bhttp::error::header_limit || ec == bhttp::error::buffer_overflow) {
        status = 431;
        text = "request header fields too large";
    }
    std::string line = "connection refused a request: ";
    AppendNumber(line, status);
    line += " ";
    line += ClipForLog(ec.message());
    srv_.Log(line);
    co_await WriteError(status, text);
}

asio::awaitable<void> Session::Run(std::shared_ptr<Session> self) {
    Session& s = *self;
    const HttpLimits& lim = s.limits();
    error_code ec;
    for (;;) {
        s.phase_ = Phase::Idle;
        if (s.srv_.stopping_) break;
        if (s.buffer_.size() == 0) {
            // Waiting costs no buffer: it is taken when bytes are there.
            s.buffer_.shrink_to_fit();
            s.Watch(lim.idleTimeout);
            co_await s.socket_.async_wait(tcp::socket::wait_read, asio::redirect_error(asio::use_awaitable, ec));
            if (ec || s.srv_.stopping_) break;
        }
        s.phase_ = Phase::Header;
        s.Watch(lim.headerTimeout);
        // Reads are as large as the room in the buffer: a request's head in one read, mostly.
        s.buffer_.reserve(kHeadRead);
        s.parser_.emplace();
        s.parser_->header_limit(static_cast<std::uint32_t>(kHeaderLimit));
        s.parser_->body_limit(static_cast<std::uint64_t>(lim.maxBody));
        co_await bhttp::async_read_header(s.socket_, s.buffer_, *s.parser_, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            co_await s.ReadFailed(ec, Phase::Header);
            break;
        }
        const auto started = Clock::now();
        if (!s.parser_->is_done()) {
            auto& head = s.parser_->get();
            auto expect = head.find(bhttp::field::expect);
            if (expect != head.end() && beast::iequals(expect->value(), "100-continue")) {
                static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                co_await asio::async_write(s.socket_, asio::buffer(kContinue), asio::redirect_error(asio::use_awaitable, ec));
                if (ec) break;
            }
            s.phase_ = Phase::Body;
            s.Watch(lim.bodyTimeout);
            s.buffer_.reserve(kHeaderLimit);  // a large batch in 16 KB reads, not 512-byte ones
            co_await bhttp::async_read(s.socket_, s.buffer_, *s.parser_, asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                co_await s.ReadFailed(ec, Phase::Body);
                break;
            }
        }
        s.phase_ = Phase::Work;
        s.Unwatch();

        auto ex = std::make_shared<Exchange>();
        bool keepAlive = false;
        {
            auto& msg = s.parser_->get();
            const auto method = msg.method_string();
            ex->req.method.assign(method.data(), method.size());
            const auto target = msg.target();
            const std::string_view tv(target.data(), target.size());
            const size_t q = tv.find('?');
            ex->req.path = DecodePath(tv.substr(0, q));
            if (q != std::string_view::npos) ex->req.query.assign(tv.substr(q + 1));
            for (const auto& f : msg) {
                const auto n = f.name_string();
                const auto v = f.value();
                ex->req.headers.emplace_back(std::string(n.data(), n.size()), std::string(v.data(), v.size()));
            }
            ex->req.body = std::move(msg.body());
            keepAlive = msg.keep_alive();
        }
        s.parser_.reset();

        const Route* route = s.srv_.routes_.Find(ex->req.method, ex->req.path);
        Response* res = &ex->res;
        Response refusal;
        std::string note;
        if (!route) {
            ex->res.status = 404;
        } else if (route->runOn == RunOn::Loop) {
            RunHandler(*route, *ex);
            note = std::move(ex->note);
        } else if (route->runOn == RunOn::Pool && RunLoopFirst(*route, *ex)) {
            note = std::move(ex->note);
        } else {
            WorkPool& pool = route->runOn == RunOn::Probe ? s.srv_.probe_ : s.srv_.pool_;
            const Clock::duration deadline =
                route->runOn == RunOn::Probe ? Clock::duration(lim.probeTimeout) : Clock::duration::zero();
            const Offloaded how =
                co_await s.srv_.Offload(pool, ex, route, deadline, asio::use_awaitable);
            if (how == Offloaded::Done) {
                note = std::move(ex->note);
            } else if (how == Offloaded::Busy) {
                refusal.status = 503;
                refusal.set_header("Retry-After", std::to_string(lim.retryAfterSeconds));
                refusal.set_content("server busy, try again later\n", "text/plain");
                note = "busy: store work queue full";
                res = &refusal;
            } else {
                refusal.status = 503;
                refusal.set_content("store unreachable\n", "text/plain");
                note = "store unreachable: no answer within " + std::to_string(Millis(lim.probeTimeout)) + " ms";
                res = &refusal;
            }
        }
        if (s.srv_.stopping_) keepAlive = false;

        s.head_ = StatusLine(res->status);
        if (!res->contentType.empty()) s.head_.append("Content-Type: ").append(HeaderValue(res->contentType)).append("\r\n");
        s.head_ += "Content-Length: ";
        AppendNumber(s.head_, static_cast<long long>(res->body.size()));
        s.head_ += "\r\n";
        for (auto& [k, v] : res->headers) s.head_.append(HeaderValue(k)).append(": ").append(HeaderValue(v)).append("\r\n");
        for (auto& [k, v] : s.srv_.routes_.everyAnswer())
            if (res->get_header_value(k).empty())
                s.head_.append(HeaderValue(k)).append(": ").append(HeaderValue(v)).append("\r\n");
        if (!keepAlive) s.head_ += "Connection: close\r\n";
        s.head_ += "\r\n";
        const bool withBody = ex->req.method != "HEAD";
        s.phase_ = Phase::Write;
        s.Watch(lim.idleTimeout);
        const std::array<asio::const_buffer, 2> out = {asio::buffer(s.head_),
                                                       withBody ? asio::buffer(res->body) : asio::const_buffer()};
        co_await asio::async_write(s.socket_, out, asio::redirect_error(asio::use_awaitable, ec));

        // One line per request: what was asked and how it went; never a body, an address or
        // device text unescaped (remarks escape and mask what they quote).
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
        std::string line;
        line.reserve(64 + note.size());
        line.append(ForLog(ex->req.method, 16)).append(" ").append(ForLog(ex->req.path, kPathLogLimit)).append(" ");
        AppendNumber(line, res->status);
        line.append(" ");
        AppendNumber(line, static_cast<long long>(us));
        line.append("us in=");
        AppendNumber(line, static_cast<long long>(ex->req.body.size()));
        line.append("B out=");
        AppendNumber(line, static_cast<long long>(res->body.size()));
        line.append("B");
        if (!note.empty()) line.append(" | ").append(note);
        s.srv_.Log(line);
        if (ec || !keepAlive) break;
    }
    s.End();
}

}  // namespace

asio::awaitable<void> HttpServer::Impl::Accept() {
    asio::steady_timer pause(io_);
    for (;;) {
        error_code ec;
        tcp::socket socket = co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, ec));
        if (stopping_ || ec == asio::error::operation_aborted) co_return;
        if (ec) {
            Log("accept failed: " + ec.message());
            // Out of descriptors: wait for connections to end rather than spin.
            pause.expires_after(std::chrono::milliseconds(100));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            if (stopping_) co_return;
            continue;
        }
        if (open_.load() >= limits_.maxConnections) {
            socket.close(ec);
            ++refusedSinceLog_;
            const auto now = Clock::now();
            if (now - lastRefusalLog_ >= std::chrono::seconds(1)) {
                Log("connections refused: " + std::to_string(refusedSinceLog_) + " beyond the cap of " +
                    std::to_string(limits_.maxConnections) + " open connections");
                refusedSinceLog_ = 0;
                lastRefusalLog_ = now;
            }
            continue;
        }
        // Answers go out in one write; without this Nagle and delayed ACKs stall kept-alive requests.
        socket.set_option(tcp::no_delay(true), ec);
        std::make_shared<Session>(*this, std::move(socket))->Start();
    }
}

void HttpServer::Impl::BeginStop() {
    if (stopping_) return;
    stopping_ = true;
    error_code ec;
    acceptor_.close(ec);
    // Shutdown may close a session, which leaves the list: walk a copy.
    std::vector<Session*> all(sessions_.begin(), sessions_.end());
    for (Session* s : all) s->Shutdown();
}

// ---- the public face -------------------------------------------------------------------------------

HttpServer::HttpServer(RouteTable routes, HttpLimits limits, LogLine log)
    : impl_(std::make_unique<Impl>(std::move(routes), limits, std::move(log))) {}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Bind(int port, std::string& error) { return Bind("127.0.0.1", port, error); }

bool HttpServer::Bind(const std::string& address, int port, std::string& error) {
    error_code ec;
    const asio::ip::address addr = asio::ip::make_address(address, ec);
    if (ec) {
        error = "not an IP address: " + address;
        return false;
    }
    const tcp::endpoint at(addr, static_cast<unsigned short>(port));
    auto& a = impl_->acceptor_;
    a.open(at.protocol(), ec);
    if (!ec) a.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) a.bind(at, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = port == 0 ? "cannot bind " + address + " to any port: " + ec.message()
                          : "cannot bind " + address + ":" + std::to_string(port) + " (in use?): " + ec.message();
        error_code ignored;
        a.close(ignored);
        return false;
    }
    impl_->port_ = a.local_endpoint(ec).port();
    return true;
}

int HttpServer::port() const { return impl_->port_; }

bool HttpServer::Listen() {
    if (!impl_->acceptor_.is_open()) return false;
    asio::co_spawn(impl_->io_, impl_->Accept(), asio::detached);
    impl_->io_.run();
    // Everything the loop waited for is back; what is queued besides (none) runs, then the threads end.
    impl_->pool_.Stop();
    impl_->probe_.Stop();
    return true;
}

void HttpServer::StartThread() {
    impl_->thread_ = std::thread([this] { Listen(); });
}

void HttpServer::RequestStop() {
    if (impl_->stopAsked_.exchange(true)) return;
    Impl* impl = impl_.get();
    asio::post(impl->io_, [impl] { impl->BeginStop(); });
}

void HttpServer::Stop() {
    RequestStop();
    if (impl_->thread_.joinable()) impl_->thread_.join();
}

const HttpLimits& HttpServer::limits() const { return impl_->limits_; }

size_t HttpServer::OpenConnections() const { return impl_->open_.load(); }

size_t HttpServer::QueuedWork() const { return impl_->pool_.Queued(); }

// ---- options -----------------------------------------------------------------------------------------

int ParseHttpLimitOption(int argc, char** argv, int& i, HttpLimits& l, std::string& error) {
    const std::string a = argv[i];
    struct Option {
        const char* name;
        size_t* count;
        std::chrono::milliseconds* ms;
        long long min;
    };
    const Option options[] = {
        {"--max-connections", &l.maxConnections, nullptr, 1},
        {"--workers", &l.workers, nullptr, 1},
        {"--queue", &l.queue, nullptr, 0},
        {"--idle-timeout", nullptr, &l.idleTimeout, 1},
        {"--header-timeout", nullptr, &l.headerTimeout, 1},
        {"--body-timeout", nullptr, &l.bodyTimeout, 1},
    };
    for (const Option& o : options) {
        if (a != o.name) continue;
        if (i + 1 >= argc) {
            error = a + " needs a value";
            return -1;
        }
        const std::string v = argv[++i];
        char* end = nullptr;
        errno = 0;
        const long long n = std::strtoll(v.c_str(), &end, 10);
        if (v.empty() || *end || errno != 0 || n < o.min || n > 100000000) {
            error = "bad value for " + a + ": " + v;
            return -1;
        }
        if (o.count) *o.count = static_cast<size_t>(n);
        if (o.ms) *o.ms = std::chrono::milliseconds(n);
        return 1;
    }
    return 0;
}

std::string HttpLimitOptionsHelp() {
    const HttpLimits d;
    char buf[1200];
    std::snprintf(buf, sizeof buf,
                  "  --max-connections N   open connections at most; more are closed as they come (default %zu)\n"
                  "  --idle-timeout MS     a connection waiting for its next request, or not taking its answer,\n"
                  "                        is closed after this (default %lld)\n"
                  "  --header-timeout MS   a request's headers must be complete this long after its first byte\n"
                  "                        (default %lld)\n"
                  "  --body-timeout MS     and its body this long after its headers (default %lld)\n"
                  "  --workers N           threads for store work (default %zu)\n"
                  "  --queue N             store work waiting for a thread; beyond it the answer is 503 with\n"
                  "                        Retry-After (default %zu)\n",
                  d.maxConnections, Millis(d.idleTimeout), Millis(d.headerTimeout), Millis(d.bodyTimeout), d.workers,
                  d.queue);
    return buf;
}

}  // namespace server
