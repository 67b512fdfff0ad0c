/*
 * Serves the web pages where operators sign in, list reviews, decide on them and read the audit
 * trail and daily figures. Load must succeed first, since it fills the templates, static bytes and
 * dummy hash the handlers use; Routes then binds paths to member functions. Page handlers find the
 * operator with SessionOf, and the forms behind a sign-in go through FormSession, which also
 * checks the form token. Handlers fill a TemplateData and end in Render, Refuse or Redirect, which
 * add the policy headers. The session map and the log store handle are shared between requests,
 * each behind its own mutex, while reviews, operators and audit lines live in
 * ctx_.reviews.storage().
 */
#include "console/Console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "Economy.h"
#include "ReviewOperator.h"
#include "platform/net/Cents.h"

namespace server::console {

namespace {

// The submitted amounts' own rule; none past what money can be.
std::optional<int64_t> AmountCents(double amount) {
    // An amount Cents cannot hold comes back as nullopt, so each caller must choose its own
    // fallback; MarksOf and ReviewView do so in different ways.
    const auto c = engine::Cents::FromAmount(amount);
    return c ? std::optional<int64_t>(c->count()) : std::nullopt;
}

std::string MoneyText(int64_t cents) { return engine::Cents(cents).Text(); }

constexpr const char* kSessionCookie = "console_session";
constexpr const char* kSignInCookie = "console_signin";  // the sign-in form's token, before a session
// Caps both the trail under one review and the whole trail on the audit page, which also prints
// this number.
constexpr int64_t kAuditLimit = 200;
constexpr int64_t kTotalsShown = 20;
// DevicesOfAccount returns no more than this many, so ReviewView compares the list with the full
// count and says when it is cut.
constexpr int64_t kAccountDevicesShown = 50;

// Takes seconds, not milliseconds: callers holding a ...Ms value divide by 1000 first. gmtime_r
// writes into the local tm, so pool threads can format times at once without sharing a buffer.
std::string UtcText(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

// The day is a count of whole UTC days since 1970, so day 1 becomes 86400 seconds and prints as
// 01-02. The year is left out.
std::string DayText(int64_t day) {
    std::time_t t = static_cast<std::time_t>(day * 86400);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%m-%d", &tm);
    return buf;
}

// Gives -1 for a character that is no hex digit; FormDecode tests for that before it uses the
// value.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Leaves only letters, digits and - _ . ~ as they are and writes each other byte as % and two hex
// digits, so a slash becomes %2F and a space %20. FormDecode reads the result back to the same
// bytes.
std::string FormEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Through unsigned char, since a plain char may be negative for bytes from 0x80 on, and c
        // >> 4 would then index before the hex table.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// ok tells whether the file could be opened, which keeps an empty file apart from a missing one:
// both return an empty string.
std::string ReadFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A missing key and an empty value look the same here. Where the difference matters, as with the
// queue's state filter, the caller asks count() first.
std::string Get(const std::map<std::string, std::string>& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}

// The stored mark first, then what the listing finds: the same marks the command line prints.
std::vector<std::string> MarksOf(const ReviewRecord& rec, const DeviceHistory& h, const Economy* economy) {
    const OperatorReview r = ToOperatorReview(rec);
    const EconomyCurrency* cur = economy ? economy->Find(r.currency) : nullptr;
    // Without an economy, or for a currency it does not know, the margin comes from 1.0; a margin
    // that cannot be held as cents falls back to 100 cents.
    const double margin = static_cast<double>(AmountCents(cur ? cur->reportMargin : 1.0).value_or(100));
    std::vector<std::string> marks;
    if (!r.flag.empty()) marks.push_back("stored: " + r.flag);
    for (auto& m : ListingMarks(r, h, margin)) marks.push_back(m);
    for (auto& m : DeviceMarks(r, h)) marks.push_back(m);
    if (cur) {
        // A limit that cannot be held as cents counts as 0, so any amount above zero gets the mark
        // rather than slipping by unmarked. An amount equal to the limit is not marked.
        const int64_t limit = AmountCents(cur->reviewLimit).value_or(0);
        if (r.itemValueCents > limit)
            marks.push_back("amount to pay " + MoneyText(r.itemValueCents) + " is above the review limit " +
                            MoneyText(limit));
    }
    return marks;
}

// Turns the short code in the done parameter into a sentence. The code comes from the URL, so an
// unknown one gives an empty text and is never echoed. DecidePost sends these codes: a new one
// there needs its sentence here, or the page stays silent about the outcome.
const char* DecisionMessage(const std::string& code) {
    static const std::map<std::string, const char*> texts = {
        {"approved", "Approved."},
        {"rejected", "Rejected."},
        {"reopened", "Reopened: the review is open again."},
        {"already", "Not changed: the review was already decided."},
        {"delivered", "Not reopened: the device already received the verdict."},
        {"openexists", "Not reopened: the device has opened another review of this currency since."},
        {"absent", "No such review."},
        {"error", "The store could not keep the decision; nothing changed. Try again."},
        {"reason", "A rejection needs a reason of 1 to 200 printable characters on one line."},
    };
    auto it = texts.find(code);
    return it == texts.end() ? "" : it->second;
}

}  // namespace

std::string ConsoleOptions::DefaultFilesDir() { return PUZZLE_CONSOLE_DEFAULT_FILES; }

// Undoes form encoding in one pass: a%2Fb+c becomes a/b c. A % without two hex digits after it is
// kept as written instead of failing, so 50% stays 50%.
std::string FormDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            // Only here is a plus a space; a real plus must arrive as %2B, which is how FormEncode
            // writes it.
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
            out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            // Skips the two digits just used; the loop's own ++i then passes the third character
            // of the escape.
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Used for query strings and for form bodies alike. It splits on & and = before it decodes, so a
// value holding %26 or %3D keeps those characters and does not break into further fields.
std::map<std::string, std::string> ParseForm(const std::string& text) {
    std::map<std::string, std::string> out;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t amp = text.find('&', pos);
        // The last pair has no & after it, so the end of the text stands in. pos then becomes size
        // + 1, which ends the loop, also for an empty text.
        if (amp == std::string::npos) amp = text.size();
        const std::string pair = text.substr(pos, amp - pos);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            // Without an = sign eq is npos, so substr takes the whole pair as the key and the
            // value is empty.
            const std::string key = FormDecode(pair.substr(0, eq));
            const std::string value = eq == std::string::npos ? "" : FormDecode(pair.substr(eq + 1));
            // emplace keeps the entry already there, so of a repeated key the first one counts:
            // id=1&id=2 gives 1.
            out.emplace(key, value);
        }
        pos = amp + 1;
    }
    return out;
}

// Finds one cookie in a header such as a=1; b=2. The whole name must match, the first match wins,
// and an absent cookie gives the same empty string as an empty one.
std::string CookieValue(const std::string& header, const std::string& name) {
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::string part = header.substr(pos, end - pos);
        const size_t b = part.find_first_not_of(' ');
        // Browsers put a space after each semicolon, which would otherwise be taken as part of the
        // name.
        part = b == std::string::npos ? "" : part.substr(b);
        const size_t eq = part.find('=');
        if (eq != std::string::npos && part.compare(0, eq, name) == 0 && eq == name.size()) return part.substr(eq + 1);
        pos = end + 1;
    }
    return "";
}

// The length is counted in bytes, so a letter that takes two bytes in UTF-8 uses up two of the
// 200.
bool ValidRejectReason(const std::string& reason) {
    if (reason.empty() || reason.size() > 200) return false;
    return std::all_of(reason.begin(), reason.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        // Control characters, line breaks and tabs among them, are refused, which keeps the reason
        // on one line. Bytes from 0x80 up pass, so UTF-8 text is accepted.
        return c >= 0x20 && c != 0x7f;
    });
}

// Reads an amount by hand into whole cents, so no floating point rounding comes in. It takes
// digits and then, if wanted, a point with one or two digits: 12 gives 1200 and 12.50 gives 1250.
// Signs, spaces and a leading or trailing point are refused.
std::optional<int64_t> ParseMoney(const std::string& text) {
    // Fifteen characters are at most fifteen digits, so whole * 100 stays below 10^17 and cannot
    // overflow an int64_t.
    if (text.empty() || text.size() > 15) return std::nullopt;
    int64_t whole = 0, cents = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) whole = whole * 10 + (text[i] - '0');
    if (i == 0) return std::nullopt;
    if (i < text.size()) {
        if (text[i] != '.' || i + 1 == text.size() || text.size() - i - 1 > 2) return std::nullopt;
        int digits = 0;
        for (++i; i < text.size(); ++i, ++digits) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            cents = cents * 10 + (text[i] - '0');
        }
        // A single digit after the point means tenths: 12.5 reads cents as 5, which becomes 50,
        // and the result is 1250.
        if (digits == 1) cents *= 10;
    }
    return whole * 100 + cents;
}

// Draws one bar a day for the days ending with today, itself a day number since 1970. Days without
// an entry in stats are drawn with 0, so the axis has no gaps.
std::string OverviewSvg(const ReviewStats& stats, int64_t today, int days) {
    constexpr int kWidth = 720, kHeight = 240, kTop = 30, kBottom = 200, kLeft = 20;
    std::map<int64_t, const ReviewDay*> byDay;
    // Starts at 1, not 0, because each bar height is divided by it; with no requests at all the
    // division would fail.
    int64_t most = 1;
    for (const ReviewDay& d : stats.days) {
        // Points into stats.days and copies nothing, so stats must not change while the picture is
        // built.
        byDay[d.day] = &d;
        most = std::max(most, d.requests);
    }
    // With 14 days this is 680 / 14 = 48 units a day, of which the bar takes 40. The max keeps a
    // days value of 0 from dividing by zero.
    const int slot = (kWidth - 2 * kLeft) / std::max(days, 1);
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
        << "\" viewBox=\"0 0 " << kWidth << " " << kHeight << "\" font-family=\"sans-serif\" font-size=\"11\">"
        << "<title>Requests a day</title>"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>"
        << "<line x1=\"" << kLeft << "\" y1=\"" << kBottom << "\" x2=\"" << kWidth - kLeft << "\" y2=\"" << kBottom
        << "\" stroke=\"#888888\"/>"
        << "<text x=\"" << kLeft << "\" y=\"16\" font-size=\"13\">Requests a day, last " << days
        << " days (amount to pay below each day)</text>";
    for (int i = 0; i < days; ++i) {
        // Runs from the oldest day to the newest: with 14 days the first is today - 13 and the
        // last is today.
        const int64_t day = today - (days - 1) + i;
        auto it = byDay.find(day);
        const int64_t n = it == byDay.end() ? 0 : it->second->requests;
        const int64_t cents = it == byDay.end() ? 0 : it->second->valueCents;
        // The tallest bar is 200 - 30 - 16 = 154 high, which leaves room for its number above. It
        // multiplies before dividing, as whole numbers would otherwise drop to 0: 3 requests on a
        // scale of 4 give 462 / 4 = 115.
        const int64_t h = n * (kBottom - kTop - 16) / most;
        const int x = kLeft + i * slot;
        svg << "<g><title>" << HtmlEscape(DayText(day) + ": " + std::to_string(n) + " requests, " + MoneyText(cents))
            << "</title>";
        // A day with no requests gets no rectangle, and neither does one so small beside the
        // busiest that its height rounds down to 0. The number is drawn either way.
        if (h > 0)
            svg << "<rect x=\"" << x + 4 << "\" y=\"" << kBottom - h << "\" width=\"" << slot - 8 << "\" height=\"" << h
                << "\" fill=\"#3b6fb6\"/>";
        svg << "<text x=\"" << x + slot / 2 << "\" y=\"" << kBottom - h - 4 << "\" text-anchor=\"middle\">" << n
            << "</text>"
            << "<text x=\"" << x + slot / 2 << "\" y=\"" << kBottom + 14 << "\" text-anchor=\"middle\">"
            << HtmlEscape(DayText(day)) << "</text>"
            << "<text x=\"" << x + slot / 2 << "\" y=\"" << kBottom + 28 << "\" text-anchor=\"middle\" fill=\"#555555\">"
            << HtmlEscape(MoneyText(cents)) << "</text></g>";
    }
    svg << "</svg>\n";
    return svg.str();
}

Console::Console(ServerContext& ctx, ConsoleOptions options, ThrottlePolicy throttle)
    : ctx_(ctx), o_(std::move(options)), throttle_(throttle) {
    if (o_.filesDir.empty()) o_.filesDir = ConsoleOptions::DefaultFilesDir();
}

Console::~Console() = default;

// Whole seconds; session times, the throttle, audit lines and the day numbers of the overview are
// all counted in this unit.
int64_t Console::Now() const { return ctx_.NowMillis() / 1000; }

// Must return true before any page is served: Render looks templates up with at(), which throws
// for a name not loaded here. On false, error says what failed.
bool Console::Load(std::string& error) {
    // These are the names handlers pass to Render, plus the layout wrapped around them. A new page
    // needs its name here too.
    for (const char* name : {"layout", "login", "queue", "review", "audit", "overview", "message"}) {
        auto t = Template::Load(o_.filesDir + "/templates/" + name + ".html", error);
        if (!t) return false;
        templates_.emplace(name, std::move(*t));
    }
    for (const auto& [name, type] : std::map<std::string, std::string>{{"console.css", "text/css; charset=utf-8"}}) {
        bool ok = false;
        std::string bytes = ReadFile(o_.filesDir + "/static/" + name, ok);
        if (!ok) {
            error = "cannot read " + o_.filesDir + "/static/" + name;
            return false;
        }
        static_[name] = {type, std::move(bytes)};
    }
    // An unknown name is checked against this, so a wrong name costs what a wrong password does.
    dummyHash_ = HashPassword(RandomToken());
    // An empty hash means hashing failed. Starting anyway would leave LoginPost nothing to check
    // unknown names against.
    if (dummyHash_.empty()) {
        error = "cannot hash with Argon2id (libsodium)";
        return false;
    }
    return true;
}

RouteTable Console::Routes() {
    RouteTable t;
    // The transport's own answers too: an unknown path, a full queue, a refused request.
    for (const auto& [name, value] : PolicyHeaders()) t.AddToEveryAnswer(name, value);
    // Wraps a member function as a route handler. The handlers hold a bare this, so the Console
    // must outlive the table it returns.
    auto h = [this](void (Console::*f)(const Request&, Response&)) {
        return [this, f](const Request& req, Response& res) { (this->*f)(req, res); };
    };
    // Static bytes come from memory: the loop. Everything else may touch a store or hash: the pool.
    t.Add("GET", "/static/console.css", RunOn::Loop,
          [this](const Request&, Response& res) { StaticFile("console.css", res); });
    t.Add("GET", "/favicon.ico", RunOn::Loop, [this](const Request&, Response& res) {
        res.status = 204;  // none: browsers ask anyway
        Secure(res);
    });
    t.Add("GET", "/login", RunOn::Pool, h(&Console::LoginPage));
    t.Add("POST", "/login", RunOn::Pool, h(&Console::LoginPost));
    t.Add("POST", "/logout", RunOn::Pool, h(&Console::LogoutPost));
    t.Add("GET", "/", RunOn::Pool, h(&Console::QueuePage));
    t.Add("GET", "/review", RunOn::Pool, h(&Console::ReviewPage));
    t.Add("POST", "/review/decide", RunOn::Pool, h(&Console::DecidePost));
    t.Add("POST", "/review/reveal", RunOn::Pool, h(&Console::RevealPost));
    t.Add("GET", "/audit", RunOn::Pool, h(&Console::AuditPage));
    t.Add("GET", "/overview", RunOn::Pool, h(&Console::OverviewPage));
    t.Add("GET", "/overview.svg", RunOn::Pool, h(&Console::OverviewImage));
    return t;
}

// Counts the entries held, including sessions past their limits that have not yet been removed by
// a sign-in or by their own next request.
size_t Console::Sessions() {
    std::lock_guard<std::mutex> lock(sessionsMutex_);
    return sessions_.size();
}

// ---- sessions ------------------------------------------------------------------------------------

std::string Console::NewSession(const std::string& name, const std::string& role) {
    // Two separate values: the token goes only into the cookie, while csrf is written into the
    // pages' forms. An empty return means one could not be made, and no session was stored.
    const std::string token = RandomToken(), csrf = RandomToken();
    if (token.empty() || csrf.empty()) return "";
    const int64_t now = Now();
    std::lock_guard<std::mutex> lock(sessionsMutex_);
    // Each new sign-in also clears out sessions past either limit. SessionOf drops only the one it
    // is asked about, so those of closed browsers would otherwise pile up.
    for (auto it = sessions_.begin(); it != sessions_.end();)
        it = (now - it->second.last >= o_.idleSeconds || now - it->second.created >= o_.maxSeconds)
                 ? sessions_.erase(it)
                 : std::next(it);
    // Stored under TokenKey(token), not the token itself, so SessionOf and EndSession have to look
    // it up through the same function.
    sessions_[TokenKey(token)] = Session{name, role, csrf, now, now};
    return token;
}

std::optional<Console::Session> Console::SessionOf(const Request& req, bool& expired) {
    // Tells the caller which message fits: false with no result means no usable cookie or a store
    // that could not be read, true means there was a session cookie but its session is gone.
    expired = false;
    const std::string token = CookieValue(req.get_header_value("Cookie"), kSessionCookie);
    // A missing cookie is an empty string and stops here too, so a first visit does not hear that
    // a session has ended.
    if (token.size() != 64) return std::nullopt;
    const int64_t now = Now();
    Session s;
    {
        std::lock_guard<std::mutex> lock(sessionsMutex_);
        auto it = sessions_.find(TokenKey(token));
        if (it == sessions_.end()) {
            expired = true;  // signed out, ended, or from before a restart: all ask for a sign-in
            return std::nullopt;
        }
        // Two limits apply: idleSeconds since the last request and maxSeconds since sign-in. The
        // second ends a session even when it is in constant use.
        if (now - it->second.last >= o_.idleSeconds || now - it->second.created >= o_.maxSeconds) {
            sessions_.erase(it);
            expired = true;
            return std::nullopt;
        }
        // Moves only the idle limit forward; created stays as it was.
        it->second.last = now;
        // Copied so the lock can be let go before the store is read. A slow store then does not
        // hold up other requests at the mutex, and the caller's session stays valid if the entry
        // is erased.
        s = it->second;
    }
    // A removed operator, or one whose role changed, is seen at the next request.
    std::string error;
    auto op = ctx_.reviews.storage()->FindOperator(s.name, error);
    if (!op) {
        // An empty error means the operator no longer exists, so the session goes. A store that
        // cannot be read only fails this request and leaves the session, so a short outage does
        // not sign everybody out.
        if (error.empty()) {
            std::lock_guard<std::mutex> lock(sessionsMutex_);
            sessions_.erase(TokenKey(token));
            expired = true;
        }
        return std::nullopt;
    }
    // Handlers see the role as the store has it now; the one kept in the map is from sign-in.
    s.role = op->role;
    return s;
}

void Console::EndSession(const Request& req) {
    const std::string token = CookieValue(req.get_header_value("Cookie"), kSessionCookie);
    std::lock_guard<std::mutex> lock(sessionsMutex_);
    // Erasing a key that is not there does nothing, so a missing or old cookie needs no check.
    sessions_.erase(TokenKey(token));
}

// A negative maxAge leaves Max-Age out, which gives a cookie that lasts for the browser session; 0
// tells the browser to drop it at once. Secure is added only under TLS, because browsers do not
// send such a cookie over plain HTTP.
std::string Console::SessionCookie(const std::string& value, int64_t maxAge) const {
    std::string c = std::string(kSessionCookie) + "=" + value + "; Path=/; HttpOnly; SameSite=Strict";
    if (maxAge >= 0) c += "; Max-Age=" + std::to_string(maxAge);
    if (o_.tls) c += "; Secure";
    return c;
}

// ---- answers ------------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> Console::PolicyHeaders() const {
    std::vector<std::pair<std::string, std::string>> h = {
        {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'self'"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-store"},
    };
    // Browsers heed this header only over HTTPS, and it then holds them to HTTPS for this host for
    // a year.
    if (o_.tls) h.emplace_back("Strict-Transport-Security", "max-age=31536000");
    return h;
}

void Console::Secure(Response& res) const {
    for (const auto& [name, value] : PolicyHeaders()) res.set_header(name, value);
}

void Console::Render(Response& res, const std::string& page, const std::string& title, TemplateData& data,
                     const Session* session, int status) {
    // Adds the token and the approver flag to the page's own data, so handlers need not set them.
    // The flag only shapes the page; DecidePost and RevealPost check the role themselves.
    if (session) {
        data.Set("csrf", session->csrf);
        data.Flag("approver", session->role == "approver");
    }
    TemplateData layout;
    layout.Set("title", title);
    // The page is rendered first and goes into the layout as raw HTML; through Set it would be
    // treated as plain text.
    layout.SetRaw("body", templates_.at(page).Render(data));
    layout.Flag("signedIn", session != nullptr);
    if (session) {
        layout.Set("operator", session->name);
        layout.Set("role", session->role);
        layout.Set("csrf", session->csrf);
    }
    res.status = status;
    res.set_content(templates_.at("layout").Render(layout), "text/html; charset=utf-8");
    Secure(res);
}

// The same text goes to the operator and to the request log, so it must hold nothing that belongs
// in only one of them. A null session gives the signed-out layout.
void Console::Refuse(Response& res, int status, const std::string& text, const Session* session) {
    TemplateData d;
    d.Set("text", text);
    Render(res, "message", "Refused", d, session, status);
    NoteRequest("console: " + text);
}

void Console::Redirect(Response& res, const std::string& to) {
    // 303 makes the browser fetch the target with GET, so reloading after a form does not send the
    // form again.
    res.status = 303;
    res.set_header("Location", to);
    res.set_content("", "text/plain");
    Secure(res);
}

// Looks only in the map Load filled and never opens a path, so a name outside that map is a 404.
void Console::StaticFile(const std::string& name, Response& res) {
    auto it = static_.find(name);
    if (it == static_.end()) {
        res.status = 404;
        Secure(res);
        return;
    }
    res.set_content(it->second.second, it->second.first);
    Secure(res);
    res.set_header("Cache-Control", "max-age=300");
}

void Console::Audit(const std::string& by, const std::string& action, const std::string& reviewId,
                    const std::string& detail) {
    std::string error;
    // A line that cannot be stored is noted and the request goes on. RevealPost does not use this
    // helper, because there a failed line must stop the page.
    if (!ctx_.reviews.storage()->AddAudit(AuditLine{Now(), by, action, reviewId, detail}, error))
        NoteRequest("console: audit line not stored: " + error);
}

// On nullopt the refusal is already written to res, so the caller has only to return. The session
// is checked before the token, since the expected token is part of the session.
std::optional<Console::Session> Console::FormSession(const Request& req, const std::map<std::string, std::string>& form,
                                                     Response& res) {
    bool expired = false;
    auto s = SessionOf(req, expired);
    if (!s) {
        Refuse(res, 403, expired ? "Your session has ended. Sign in again." : "Sign in first.", nullptr);
        return std::nullopt;
    }
    // A foreign page can make a browser post here but cannot read this token, so its form fails at
    // this point.
    if (!SameSecret(Get(form, "csrf"), s->csrf)) {
        Refuse(res, 403, "The form's security token is missing or wrong. Reload the page and try again.", &*s);
        return std::nullopt;
    }
    return s;
}

// Opens the log store at first use and keeps it in logs_, which owns it. Null means no target is
// set or it could not be opened; after a failure the next call tries again. Callers must cope with
// null.
LogStorage* Console::Logs() {
    std::lock_guard<std::mutex> lock(logsMutex_);
    if (!logs_ && !o_.logTarget.empty()) {
        std::string error;
        logs_ = OpenLogStorage(o_.logTarget, error, -1, true);  // read only: created by the log route
    }
    return logs_.get();
}

// ---- pages --------------------------------------------------------------------------------------

void Console::LoginPage(const Request& req, Response& res) {
    bool expired = false;
    if (SessionOf(req, expired)) return Redirect(res, "/");
    const auto q = ParseForm(req.query);
    const std::string why = Get(q, "why");
    // There is no session yet to hold a token, so the same value goes into the form and into a
    // cookie limited to /login. LoginPost accepts the form only when the two agree.
    const std::string token = RandomToken();
    TemplateData d;
    d.Set("signinToken", token);
    if (why == "expired" || expired) d.Set("notice", "Your session has ended. Sign in again.");
    else if (why == "out") d.Set("notice", "Signed out.");
    Render(res, "login", "Sign in", d, nullptr);
    res.set_header("Set-Cookie", std::string(kSignInCookie) + "=" + token + "; Path=/login; HttpOnly; SameSite=Strict" +
                                     (o_.tls ? "; Secure" : ""));
}

void Console::LoginPost(const Request& req, Response& res) {
    const auto form = ParseForm(req.body);
    const std::string name = Get(form, "name"), password = Get(form, "password");
    // Shows the form again with a fresh token in both page and cookie, so the next try passes the
    // token check. The name is kept for the operator; the password is not sent back.
    auto again = [&](int status, const std::string& notice) {
        const std::string token = RandomToken();
        TemplateData d;
        d.Set("signinToken", token);
        d.Set("error", notice);
        d.Set("name", name);
        Render(res, "login", "Sign in", d, nullptr, status);
        res.set_header("Set-Cookie", std::string(kSignInCookie) + "=" + token +
                                         "; Path=/login; HttpOnly; SameSite=Strict" + (o_.tls ? "; Secure" : ""));
    };
    if (!SameSecret(Get(form, "csrf"), CookieValue(req.get_header_value("Cookie"), kSignInCookie)))
        return Refuse(res, 403, "The form's security token is missing or wrong. Reload the page and try again.", nullptr);
    const int64_t now = Now();
    // The same answers whether or not the name exists.
    if (const int64_t wait = throttle_.WaitFor(name, now); wait > 0) {
        NoteRequest("console: sign-in of a throttled name refused");
        return again(429, "Too many failed sign-ins for this name. Try again in " + std::to_string(wait) + " s.");
    }
    std::string error;
    // A name of the wrong shape is not looked up. It leaves op and error both empty and goes on
    // like an unknown name.
    auto op = ValidOperatorName(name) ? ctx_.reviews.storage()->FindOperator(name, error) : std::nullopt;
    // A store failure is not a wrong password: it gets its own answer and does not count against
    // the name in the throttle.
    if (!op && !error.empty()) {
        NoteRequest("console: cannot read operators: " + error);
        return again(503, "The console cannot reach its store. Try again shortly.");
    }
    // The hash check has to stand before && op. The other way round, an unknown name would skip it
    // and answer faster, which would show which names exist.
    const bool good = VerifyPassword(op ? op->hash : dummyHash_, password) && op;
    if (!good) {
        // Counted for unknown names as well, so the throttle does not tell them apart either.
        throttle_.Failed(name, now);
        NoteRequest("console: failed sign-in");
        return again(401, "Wrong name or password.");
    }
    throttle_.Succeeded(name);
    const std::string token = NewSession(op->name, op->role);
    if (token.empty()) return again(503, "The console cannot start a session. Try again shortly.");
    Audit(op->name, "signed in", "", op->role);
    Redirect(res, "/");
    res.set_header("Set-Cookie", SessionCookie(token, -1));
}

void Console::LogoutPost(const Request& req, Response& res) {
    const auto form = ParseForm(req.body);
    auto s = FormSession(req, form, res);
    if (!s) return;
    // s is a copy, so the name is still there for the audit line after the session is erased.
    EndSession(req);
    Audit(s->name, "signed out", "", "");
    Redirect(res, "/login?why=out");
    res.set_header("Set-Cookie", SessionCookie("", 0));
}

void Console::QueuePage(const Request& req, Response& res) {
    bool expired = false;
    auto s = SessionOf(req, expired);
    if (!s) return Redirect(res, expired ? "/login?why=expired" : "/login");
    const auto q = ParseForm(req.query);
    ReviewPageQuery query;
    // No state at all means the open reviews, the usual start. An empty state or any clears the
    // filter and lists all of them.
    query.status = q.count("state") ? Get(q, "state") : "open";
    if (query.status == "any") query.status.clear();
    if (!query.status.empty() && query.status != "open" && query.status != "approved" && query.status != "rejected")
        return Refuse(res, 400, "State is open, approved, rejected or any.", &*s);
    const std::string mark = Get(q, "mark");
    // Unlike state, an unknown mark is not refused but read as no filter.
    query.mark = mark == "marked" ? MarkFilter::Marked : mark == "unmarked" ? MarkFilter::Unmarked : MarkFilter::Any;
    query.currency = Get(q, "currency");
    if (query.currency.size() > 32) return Refuse(res, 400, "Currency is at most 32 characters.", &*s);
    // Both bounds go through the same parsing; an empty box leaves its bound unset.
    for (const auto& [key, field] : {std::pair{"min", &query.minValueCents}, std::pair{"max", &query.maxValueCents}}) {
        const std::string v = Get(q, key);
        if (v.empty()) continue;
        auto cents = ParseMoney(v);
        if (!cents) return Refuse(res, 400, "Amounts are written like 12 or 12.50.", &*s);
        *field = *cents;
    }
    const std::string pageText = Get(q, "page");
    query.page = 1;
    if (!pageText.empty()) {
        char* end = nullptr;
        const long long p = std::strtoll(pageText.c_str(), &end, 10);
        // *end catches text after the number, as in 3x. The range also catches overflow, since
        // strtoll then returns its largest or smallest value, which lies outside 1 to 1000000.
        if (*end || p < 1 || p > 1000000) return Refuse(res, 400, "Page is a number from 1.", &*s);
        query.page = p;
    }
    query.limit = o_.pageSize;
    server::ReviewPage page;
    std::string error;
    if (!ctx_.reviews.storage()->List(query, page, error)) {
        NoteRequest("console: cannot list: " + error);
        return Refuse(res, 503, "The console cannot read the reviews now. Try again shortly.", &*s);
    }
    std::vector<DeviceHistory> histories;
    if (!HistoriesOf(Logs(), page.reviews, histories, error)) NoteRequest("console: no device histories: " + error);

    TemplateData d;
    d.Set("state", query.status.empty() ? "any" : query.status);
    for (const char* st : {"open", "approved", "rejected", "any"}) {
        TemplateData& o = d.Add("stateOptions");
        o.Set("value", st);
        o.Flag("selected", (query.status.empty() ? std::string("any") : query.status) == st);
    }
    for (const char* m : {"any", "marked", "unmarked"}) {
        TemplateData& o = d.Add("markOptions");
        o.Set("value", m);
        o.Flag("selected", (mark.empty() ? std::string("any") : mark) == m);
    }
    d.Set("currency", query.currency);
    d.Set("min", Get(q, "min"));
    d.Set("max", Get(q, "max"));
    for (size_t i = 0; i < page.reviews.size(); ++i) {
        const ReviewRecord& r = page.reviews[i];
        TemplateData& row = d.Add("reviews");
        row.Set("id", r.reviewId);
        row.Set("link", "/review?id=" + FormEncode(r.reviewId));
        row.Set("created", UtcText(r.timestamp));
        row.Set("device", r.deviceId);
        row.Set("item", r.itemName);
        row.Set("amount", MoneyText(r.itemValueCents));
        row.Set("currency", r.itemCurrency);
        row.Set("status", r.status);
        row.Set("mail", MaskMailForOperator(r.email));
        for (const std::string& m : MarksOf(r, histories[i], ctx_.economy.get()))
            row.Add("marks").Set("text", m);
        row.Flag("flagged", !r.flag.empty());
    }
    // The links to the next and previous page carry all filters, or page 2 would show another list
    // than page 1. Each value is encoded, so an & in a currency does not start a new parameter.
    const std::string filters = "state=" + FormEncode(query.status.empty() ? "any" : query.status) +
                                "&mark=" + FormEncode(mark) + "&currency=" + FormEncode(query.currency) +
                                "&min=" + FormEncode(Get(q, "min")) + "&max=" + FormEncode(Get(q, "max"));
    d.Set("page", query.page);
    if (query.page > 1) d.Set("prev", "/?" + filters + "&page=" + std::to_string(query.page - 1));
    d.Flag("hasPrev", query.page > 1);
    if (page.more) d.Set("next", "/?" + filters + "&page=" + std::to_string(query.page + 1));
    d.Flag("hasNext", page.more);
    Render(res, "queue", "Review queue", d, &*s);
}

void Console::ReviewPage(const Request& req, Response& res) {
    bool expired = false;
    auto s = SessionOf(req, expired);
    if (!s) return Redirect(res, expired ? "/login?why=expired" : "/login");
    const auto q = ParseForm(req.query);
    // A plain visit passes full as false, so mails and accounts stay masked here whatever the
    // role.
    ReviewView(res, *s, Get(q, "id"), false, DecisionMessage(Get(q, "done")));
}

// Builds the review page for both ReviewPage and RevealPost. full shows mail and account unmasked;
// a caller that passes true must have checked the role and stored the audit line before.
void Console::ReviewView(Response& res, const Session& s, const std::string& id, bool full, const std::string& message) {
    ReviewStorage& store = *ctx_.reviews.storage();
    std::string error;
    auto rec = store.FindReview(id, error);
    if (!rec) {
        // No record and an empty error means there is no such review; a filled error means the
        // store could not say, which is a 503 and not a 404.
        if (!error.empty()) {
            NoteRequest("console: cannot read a review: " + error);
            return Refuse(res, 503, "The console cannot read the review now. Try again shortly.", &s);
        }
        return Refuse(res, 404, "No such review.", &s);
    }
    TemplateData d;
    d.Set("message", message);
    d.Set("id", rec->reviewId);
    d.Set("status", rec->status);
    d.Flag("open", rec->status == "open");
    d.Set("created", UtcText(rec->timestamp));
    d.Set("device", rec->deviceId);
    d.Set("item", rec->itemName);
    d.Set("amount", MoneyText(rec->itemValueCents));
    d.Set("balance", MoneyText(rec->amountCents));
    d.Set("currency", rec->itemCurrency);
    d.Set("submission", rec->submissionId);
    d.Set("mail", full ? rec->email : MaskMailForOperator(rec->email));
    d.Set("account", full ? rec->paypalAccount : MaskMailForOperator(rec->paypalAccount));
    d.Flag("full", full);

    // The device's history: the store's devices table, the analytics store, its other requests.
    if (auto dev = store.FindDevice(rec->deviceId, error); dev && dev->known)
        d.Set("configSeen", UtcText(dev->firstSeen));
    else
        d.Set("configSeen", "never asked for the configuration");
    std::vector<DeviceHistory> histories;
    if (!HistoriesOf(Logs(), {*rec}, histories, error)) NoteRequest("console: no device history: " + error);
    // Without a history an empty one is used, so the review can still be shown and decided on
    // while the log store is away.
    const DeviceHistory h = histories.empty() ? DeviceHistory{} : histories.front();
    d.Flag("seen", h.seen);
    if (h.seen) {
        d.Set("firstSeen", UtcText(h.firstSeenMs / 1000));
        d.Set("gameStarts", h.gameStarts);
        d.Set("lastTotal", h.lastTotal ? MoneyText(AmountCents(*h.lastTotal).value_or(0)) : std::string("none reported"));
    }
    // Its reported totals over time, the latest first; a change from one to the next is shown.
    if (LogStorage* logs = Logs(); logs && !rec->deviceId.empty()) {
        std::vector<LogRow> statuses;
        if (logs->StatusHistory(rec->deviceId, kTotalsShown, statuses, error)) {
            for (size_t i = 0; i < statuses.size(); ++i) {
                const auto total = ReportedTotal(statuses[i].value, rec->itemCurrency);
                // Two things end up as not said: a status without a total for this currency, and a
                // total that cannot be held as cents.
                const auto cents = total ? AmountCents(*total) : std::nullopt;
                TemplateData& row = d.Add("totals");
                row.Set("at", UtcText(statuses[i].receivedMs / 1000));
                row.Set("total", cents ? MoneyText(*cents) : std::string("not said"));
            }
        } else {
            NoteRequest("console: no reported totals: " + error);
        }
    }
    std::vector<ReviewRecord> ofDevice;
    if (!rec->deviceId.empty() && store.ListByDevices({rec->deviceId}, ofDevice, error)) {
        for (const ReviewRecord& e : ofDevice) {
            // The device's list includes the review being shown, which does not belong among its
            // others.
            if (e.reviewId == rec->reviewId) continue;
            TemplateData& row = d.Add("earlier");
            row.Set("id", e.reviewId);
            row.Set("link", "/review?id=" + FormEncode(e.reviewId));
            row.Set("created", UtcText(e.timestamp));
            row.Set("amount", MoneyText(e.itemValueCents));
            row.Set("currency", e.itemCurrency);
            row.Set("status", e.status);
        }
    }
    if (!rec->paypalAccount.empty()) {
        auto others = store.OtherDevicesOfAccount(rec->paypalAccount, rec->deviceId, error);
        std::vector<AccountDevice> devices;
        // The list is fetched only when the count is above zero, so a failed list can be told from
        // an empty one.
        const bool listed = others && *others > 0 &&
                            store.DevicesOfAccount(rec->paypalAccount, rec->deviceId, kAccountDevicesShown, devices, error);
        if (others && *others > 0 && !listed) NoteRequest("console: cannot list the account's devices: " + error);
        // A failed count is shown as unknown, not as 0, since 0 would tell the operator that no
        // other device uses this account.
        std::string shared = others ? std::to_string(*others) : std::string("unknown (store error)");
        // With 73 other devices and a list of 50 the text reads: 73 (the 50 with the earliest
        // requests below).
        if (listed && static_cast<int64_t>(devices.size()) < *others)
            shared += " (the " + std::to_string(devices.size()) + " with the earliest requests below)";
        d.Set("sharedAccount", shared);
        d.Flag("accountShared", others && *others > 0);
        for (const AccountDevice& o : devices) {
            TemplateData& row = d.Add("accountDevices");
            row.Set("device", o.deviceId);
            row.Set("firstSeen", o.firstSeen > 0 ? UtcText(o.firstSeen) : std::string("never asked for the configuration"));
            row.Set("firstRequest", UtcText(o.firstRequest));
            row.Set("requests", o.requests);
            row.Set("latest", o.latestReviewId);
            row.Set("latestLink", o.latestReviewId.empty() ? "" : "/review?id=" + FormEncode(o.latestReviewId));
        }
    } else {
        d.Set("sharedAccount", "0");
    }
    for (const std::string& m : MarksOf(*rec, h, ctx_.economy.get())) d.Add("marks").Set("text", m);

    std::vector<AuditLine> lines;
    if (store.AuditTrail(rec->reviewId, kAuditLimit, lines, error)) {
        for (const AuditLine& l : lines) {
            TemplateData& row = d.Add("audit");
            row.Set("at", UtcText(l.at));
            row.Set("by", l.by);
            row.Set("action", l.action);
            row.Set("detail", l.detail);
        }
    }
    Render(res, "review", "Review " + rec->reviewId, d, &s);
}

void Console::DecidePost(const Request& req, Response& res) {
    const auto form = ParseForm(req.body);
    auto s = FormSession(req, form, res);
    if (!s) return;
    // The role was read from the store for this very request, so an approver who was made a viewer
    // is stopped here even with an old page open.
    if (s->role != "approver") return Refuse(res, 403, "Viewers cannot decide on reviews.", &*s);
    const std::string id = Get(form, "id"), action = Get(form, "action");
    ReviewDecision d;
    d.reviewId = id;
    // Taken from the session and not from the form, so an operator cannot decide in another's
    // name.
    d.by = s->name;
    d.at = Now();
    if (action == "approve") {
        d.action = "approved";
    } else if (action == "reject" || action == "forfeit") {
        d.action = "rejected";
        d.reason = Get(form, "reason");
        d.forfeit = action == "forfeit" || Get(form, "forfeit") == "1";
        // A bad reason goes back to the review with its message before the store is asked, so
        // nothing is written.
        if (!ValidRejectReason(d.reason))
            return Redirect(res, "/review?id=" + FormEncode(id) + "&done=reason");
    } else if (action == "reopen") {
        d.action = "reopened";
    } else {
        return Refuse(res, 400, "Unknown action.", &*s);
    }
    // The command line's own store call and rules.
    const DecideResult r = ctx_.reviews.storage()->ApplyDecision(d);
    // Becomes the done parameter of the redirect, which DecisionMessage turns into text. A
    // decision that was made uses its action as the code, such as approved.
    std::string code;
    switch (r.outcome) {
        case DecideOutcome::Decided: code = d.action; break;
        case DecideOutcome::Already: code = "already"; break;
        case DecideOutcome::Delivered: code = "delivered"; break;
        case DecideOutcome::OpenExists: code = "openexists"; break;
        case DecideOutcome::Absent: return Refuse(res, 404, "No such review.", &*s);
        case DecideOutcome::Error:
            NoteRequest("console: decision not stored: " + r.error);
            code = "error";
            break;
    }
    // The id comes from the form and may be of any length or content, so it passes through
    // ClipForLog before it is noted.
    NoteRequest("console: " + s->name + " " + d.action + " " + ClipForLog(id) + ": " + code);
    Redirect(res, "/review?id=" + FormEncode(id) + "&done=" + code);
}

void Console::RevealPost(const Request& req, Response& res) {
    const auto form = ParseForm(req.body);
    auto s = FormSession(req, form, res);
    if (!s) return;
    if (s->role != "approver") return Refuse(res, 403, "Only approvers see mails and accounts in full.", &*s);
    const std::string id = Get(form, "id");
    std::string error;
    auto rec = ctx_.reviews.storage()->FindReview(id, error);
    // Looked up before the audit line is written, so an id that does not exist leaves no line
    // about something shown.
    if (!rec) return Refuse(res, error.empty() ? 404 : 503, error.empty() ? "No such review." : "Try again shortly.", &*s);
    // No line, no showing: the audit line is stored before the page is.
    if (!ctx_.reviews.storage()->AddAudit(AuditLine{Now(), s->name, "showed mail and account", id, ""}, error)) {
        NoteRequest("console: audit line not stored: " + error);
        return Refuse(res, 503, "The console cannot write the audit line, so it shows nothing. Try again shortly.", &*s);
    }
    // Answers the POST with the page itself and does not redirect, so there is no address that
    // opens the unmasked view.
    ReviewView(res, *s, id, true, "");
}

void Console::AuditPage(const Request& req, Response& res) {
    bool expired = false;
    auto s = SessionOf(req, expired);
    if (!s) return Redirect(res, expired ? "/login?why=expired" : "/login");
    std::vector<AuditLine> lines;
    std::string error;
    // An empty review id asks for the trail of all reviews, where ReviewView passes one id.
    if (!ctx_.reviews.storage()->AuditTrail("", kAuditLimit, lines, error))
        return Refuse(res, 503, "The console cannot read the audit trail now. Try again shortly.", &*s);
    TemplateData d;
    for (const AuditLine& l : lines) {
        TemplateData& row = d.Add("audit");
        row.Set("at", UtcText(l.at));
        row.Set("by", l.by);
        row.Set("action", l.action);
        row.Set("review", l.reviewId);
        row.Set("link", "/review?id=" + FormEncode(l.reviewId));
        // Some lines, such as signed in and signed out, concern no review; the flag lets the page
        // leave out their link.
        row.Flag("hasReview", !l.reviewId.empty());
        row.Set("detail", l.detail);
    }
    d.Set("limit", kAuditLimit);
    Render(res, "audit", "Audit trail", d, &*s);
}

void Console::OverviewPage(const Request& req, Response& res) {
    bool expired = false;
    auto s = SessionOf(req, expired);
    if (!s) return Redirect(res, expired ? "/login?why=expired" : "/login");
    constexpr int kDays = 14;
    const int64_t today = Now() / 86400;
    ReviewStats stats;
    std::string error;
    // Starts at midnight UTC of the first day shown. Today and the 13 days before it make 14, and
    // one day less in the sum would fetch 15.
    if (!ctx_.reviews.storage()->Stats((today - kDays + 1) * 86400, stats, error))
        return Refuse(res, 503, "The console cannot read the figures now. Try again shortly.", &*s);
    auto count = [&](const char* st) {
        auto it = stats.byStatus.find(st);
        // A status with no reviews may be missing from the map; it counts as 0 and is not an
        // error.
        return it == stats.byStatus.end() ? int64_t{0} : it->second;
    };
    const int64_t approved = count("approved"), rejected = count("rejected");
    TemplateData d;
    d.Set("open", count("open"));
    d.Set("approved", approved);
    d.Set("rejected", rejected);
    // Whole percent, rounded to nearest by adding half the divisor: 2 approved and 1 rejected give
    // (200 + 1) / 3 = 67. With nothing decided the divisor would be 0, so words stand in.
    d.Set("rate", approved + rejected == 0 ? std::string("none decided yet")
                                           : std::to_string((approved * 100 + (approved + rejected) / 2) /
                                                            (approved + rejected)) + " %");
    for (const ReviewDay& day : stats.days) {
        TemplateData& row = d.Add("days");
        row.Set("day", DayText(day.day));
        row.Set("requests", day.requests);
        row.Set("amount", MoneyText(day.valueCents));
    }
    Render(res, "overview", "Overview", d, &*s);
}

void Console::OverviewImage(const Request& req, Response& res) {
    bool expired = false;
    auto s = SessionOf(req, expired);
    if (!s) {
        // This address is loaded as an image, where a redirect to the sign-in page would be of no
        // use, so it gives a bare status.
        res.status = 403;
        Secure(res);
        return;
    }
    // Keep this equal to the kDays in OverviewPage, or the picture and the table would cover
    // different days.
    constexpr int kDays = 14;
    const int64_t today = Now() / 86400;
    ReviewStats stats;
    std::string error;
    if (!ctx_.reviews.storage()->Stats((today - kDays + 1) * 86400, stats, error)) {
        res.status = 503;
        Secure(res);
        return;
    }
    res.set_content(OverviewSvg(stats, today, kDays), "image/svg+xml");
    Secure(res);
}

}  // namespace server::console
