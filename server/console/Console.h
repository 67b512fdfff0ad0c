#pragma once
// The operator console: a small web application on a port of its own (never the devices' port),
// bound to 127.0.0.1 unless told otherwise. Operators sign in with a name and a password (an
// Argon2id hash in the review store); a session is a random 256-bit token in a cookie (HttpOnly,
// SameSite=Strict, Secure when the console is reached over TLS), held in this process's memory,
// ending after an idle time, a total time, or on sign-out. Pages: the queue of reviews, a review
// with its device's history and the decision forms (approvers only), the audit trail, an overview.
// Every decision goes through ReviewStorage::ApplyDecision, as the command line's do. Pages come
// from template files shipped with the server (server/console/templates, static/); every answer
// carries a Content-Security-Policy of 'self', no inline script, and refuses framing.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "HttpMessage.h"
#include "ServerContext.h"
#include "console/Template.h"

namespace server::console {

struct ConsoleOptions {
    int port = -1;                   // negative: no console
    std::string bind = "127.0.0.1";  // --console-bind
    bool tls = false;                // reached over HTTPS (a TLS proxy in front): cookies are Secure
    int64_t idleSeconds = 30 * 60;   // a session unused this long ends
    int64_t maxSeconds = 8 * 3600;   // and any session ends this long after sign-in
    std::string filesDir;            // templates/ and static/; empty: the shipped ones
    std::string logTarget;           // the analytics store, read for device histories
    int64_t pageSize = 50;

    static std::string DefaultFilesDir();
};

// How sign-in failures of one name are slowed: after `freeFailures`, each further try must wait
// `firstWaitSeconds` doubled per failure (capped at `maxWaitSeconds`); after `lockFailures` the name
// is refused for `lockSeconds`. Kept per submitted name, known or not, so the answer never tells
// whether a name exists.
struct ThrottlePolicy {
    int freeFailures = 3;
    int64_t firstWaitSeconds = 5;
    int64_t maxWaitSeconds = 300;
    int lockFailures = 10;
    int64_t lockSeconds = 15 * 60;
};

class SignInThrottle {
public:
    explicit SignInThrottle(ThrottlePolicy p = {}) : p_(p) {}
    // Seconds `name` must still wait before a try at `now` is checked (0: check it).
    int64_t WaitFor(const std::string& name, int64_t now);
    void Failed(const std::string& name, int64_t now);
    void Succeeded(const std::string& name);

private:
    struct Entry {
        int failures = 0;
        int64_t until = 0;  // no try checked before this
    };
    ThrottlePolicy p_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> names_;
};

// Percent-decoding of a form or query ("+" is a space); a bad escape stays as it was sent.
std::string FormDecode(const std::string& text);
// name=value pairs of an application/x-www-form-urlencoded body or a query (the first of a name wins).
std::map<std::string, std::string> ParseForm(const std::string& text);
// The value of cookie `name` in a Cookie header; "" when absent.
std::string CookieValue(const std::string& header, const std::string& name);
// A rejection's reason as the device is shown it: 1 to 200 bytes of printable text on one line.
bool ValidRejectReason(const std::string& reason);
// "12", "12.5", "12.50" as cents; none for anything else.
std::optional<int64_t> ParseMoney(const std::string& text);
// The overview's chart: requests and amounts a day over the last `days` days up to `today`
// (Unix days), as a standalone SVG document; every text in it is escaped.
std::string OverviewSvg(const ReviewStats& stats, int64_t today, int days);

// Hashes a password for the operators table (Argon2id; a self-describing string); empty on failure.
std::string HashPassword(const std::string& password);
bool VerifyPassword(const std::string& hash, const std::string& password);
// Operator names: 1 to 64 of letters, digits, '.', '_', '-', '@'.
bool ValidOperatorName(const std::string& name);
// 256 random bits as 64 hex digits; empty without a random source.
std::string RandomToken();
// What a session is kept under: a hash of its token, so the table is no list of live tokens.
std::string TokenKey(const std::string& token);
// Equal, non-empty, compared in constant time.
bool SameSecret(const std::string& a, const std::string& b);

// puzzle-server --add-operator NAME --role approver|viewer (password on standard input, first line)
// and --remove-operator NAME; return the exit code.
int AddOperatorCommand(const std::string& dbTarget, const std::string& name, const std::string& role,
                       std::istream& in, std::ostream& out, std::ostream& err);
int RemoveOperatorCommand(const std::string& dbTarget, const std::string& name, std::ostream& out, std::ostream& err);

class Console {
public:
    Console(ServerContext& ctx, ConsoleOptions options, ThrottlePolicy throttle = {});
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Reads the templates and static files; false with `error` when one is missing or malformed.
    bool Load(std::string& error);
    // The console's routes; they keep a reference to this console, which outlives its server.
    RouteTable Routes();
    const ConsoleOptions& options() const { return o_; }
    // Sessions held now (tests).
    size_t Sessions();

    struct Session {
        std::string name, role, csrf;
        int64_t created = 0, last = 0;
    };

private:
    int64_t Now() const;
    // The session of the request's cookie, touched; none (and the cookie ended) when it has
    // expired, was signed out or its operator is gone. `expired` tells an ended session apart.
    std::optional<Session> SessionOf(const Request& req, bool& expired);
    void EndSession(const Request& req);
    std::string NewSession(const std::string& name, const std::string& role);

    // The headers every answer of the console carries (Secure sets them on one).
    std::vector<std::pair<std::string, std::string>> PolicyHeaders() const;
    void Secure(Response& res) const;
    void Render(Response& res, const std::string& page, const std::string& title, TemplateData& data,
                const Session* session, int status = 200);
    void Refuse(Response& res, int status, const std::string& text, const Session* session);
    void Redirect(Response& res, const std::string& to);
    std::string SessionCookie(const std::string& value, int64_t maxAge) const;
    void Audit(const std::string& by, const std::string& action, const std::string& reviewId,
               const std::string& detail);

    void LoginPage(const Request& req, Response& res);
    void LoginPost(const Request& req, Response& res);
    void LogoutPost(const Request& req, Response& res);
    void QueuePage(const Request& req, Response& res);
    void ReviewPage(const Request& req, Response& res);
    void ReviewView(Response& res, const Session& s, const std::string& id, bool full, const std::string& message);
    void DecidePost(const Request& req, Response& res);
    void RevealPost(const Request& req, Response& res);
    void AuditPage(const Request& req, Response& res);
    void OverviewPage(const Request& req, Response& res);
    void OverviewImage(const Request& req, Response& res);
    void StaticFile(const std::string& name, Response& res);
    // A POST's session, with its CSRF token checked; none when refused (`res` says why).
    std::optional<Session> FormSession(const Request& req, const std::map<std::string, std::string>& form,
                                       Response& res);
    LogStorage* Logs();

    ServerContext& ctx_;
    ConsoleOptions o_;
    SignInThrottle throttle_;
    std::string dummyHash_;  // checked for an unknown name, so it costs what a known one does
    std::map<std::string, Template> templates_;
    std::map<std::string, std::pair<std::string, std::string>> static_;  // name -> type, bytes

    std::mutex sessionsMutex_;
    std::unordered_map<std::string, Session> sessions_;  // by the token's hash

    std::mutex logsMutex_;
    std::unique_ptr<LogStorage> logs_;
};

}  // namespace server::console
