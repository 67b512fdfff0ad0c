#pragma once
// What a route handler sees of a request and fills in of its answer. No transport types here, so
// route files compile without the event loop's headers.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct Request {
    std::string method;  // as sent ("GET", "POST", ...)
    std::string path;    // percent-decoded, without the query
    std::string query;   // after the '?', as sent (not decoded)
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order

    // Header names compare without regard to case.
    bool has_header(const std::string& name) const;
    // The first value of `name`; "" when absent.
    std::string get_header_value(const std::string& name) const;
};

struct Response {
    int status = 200;
    std::string body;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;  // besides type and length

    void set_content(std::string content, std::string type) {
        body = std::move(content);
        contentType = std::move(type);
    }
    void set_header(const std::string& name, const std::string& value);
    std::string get_header_value(const std::string& name) const;
};

// Where a route's handler runs. Loop: on the event loop itself, for work that never blocks (no
// store, no lock held by store work). Pool: on the bounded store pool; a full queue answers 503
// at once. Probe: on the health thread, so the health check never waits behind store work.
enum class RunOn { Loop, Pool, Probe };

using Handler = std::function<void(const Request&, Response&)>;
// A pool route's try on the loop first: true when it answered (no pool work), false to hand the
// request to the pool as usual. It must not block, as a Loop handler.
using LoopFirst = std::function<bool(const Request&, Response&)>;

struct Route {
    std::string method;
    std::string path;
    RunOn runOn = RunOn::Pool;
    Handler handler;
    LoopFirst loopFirst;  // Pool routes only; may be empty
};

class RouteTable {
public:
    void Add(std::string method, std::string path, RunOn runOn, Handler handler, LoopFirst loopFirst = {});
    // The route for `method` and `path` (HEAD finds the GET route), or null.
    const Route* Find(const std::string& method, const std::string& path) const;
    const std::vector<Route>& routes() const { return routes_; }
    // A header every answer of the server carries, the transport's own included (an unknown path,
    // a full queue, a refused request); a handler's own value of it stands.
    void AddToEveryAnswer(std::string name, std::string value) { every_.emplace_back(std::move(name), std::move(value)); }
    const std::vector<std::pair<std::string, std::string>>& everyAnswer() const { return every_; }

private:
    std::vector<Route> routes_;
    std::vector<std::pair<std::string, std::string>> every_;
};

}  // namespace server
