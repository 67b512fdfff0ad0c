// The operator console in-process: its templates' escaping, its form and cookie parsing, the
// sign-in throttle, the store calls it adds (over every review engine), and its pages and forms
// driven through its route table with a fixed clock: sign-in, CSRF, roles, sessions, decisions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include "HttpServer.h"
#include "ReviewStore.h"
#include "ServerContext.h"
#include "StoreTargets.h"
#include "console/Console.h"
#include "console/Template.h"
#include "support/TestEngine.h"

namespace consoletest {

using server::Engine;
using server::console::Template;
using server::console::TemplateData;

// A template that does not parse is recorded as a failure with the parser's message, then rendered
// as empty text, so the case goes on to its comparison instead of reading through an empty result.
std::string Render(const std::string& text, const TemplateData& d) {
    std::string error;
    auto t = Template::Parse(text, error);
    EXPECT_TRUE(t) << error;
    return t ? t->Render(d) : "";
}

// Each input is checked twice, once through HtmlEscape and once through a template that puts it in
// an attribute and in an element. Both places must give the same text, which is why quotes,
// backticks and equals signs are escaped even where an element would not need it.
TEST(ConsoleTemplate, EveryInsertedTextIsEscapedForElementsAndAttributes) {
    // The control character case passes its length, 6, because the text holds a NUL that would
    // otherwise end it, and its literal is split so that the hex escape does not swallow the
    // letter after it. NUL, escape and delete each become U+FFFD, while tab, newline and UTF-8
    // letters pass unchanged.
    const struct {
        std::string in, out;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"><img src=x onerror=y>", "&quot;&gt;&lt;img src&#61;x onerror&#61;y&gt;"},
        {"it's `a` & b", "it&#39;s &#96;a&#96; &amp; b"},
        {std::string("a\0b\x1b" "c\x7f", 6), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD"},
        {"tab\tand\nline", "tab\tand\nline"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(server::console::HtmlEscape(c.in), c.out) << c.in;
        TemplateData d;
        d.Set("v", c.in);
        EXPECT_EQ(Render("<a title=\"{{v}}\">{{ v }}</a>", d), "<a title=\"" + c.out + "\">" + c.out + "</a>");
    }
    // Set and SetRaw keep separate values under one name: double braces find the escaped text and
    // triple braces the raw markup, so setting one does not replace the other. A name that was not
    // set renders as nothing.
    TemplateData d;
    d.Set("v", "<b>");
    d.SetRaw("v", "<i>built</i>");
    EXPECT_EQ(Render("{{v}}|{{{v}}}|{{missing}}|{{! a comment }}", d), "&lt;b&gt;|<i>built</i>||");
}

TEST(ConsoleTemplate, SectionsRepeatListsShowFlagsAndTextsAndLookOutward) {
    TemplateData d;
    d.Set("who", "olga").Flag("on", true).Flag("off", false).Set("empty", "");
    // Add returns the new row's own data. The first row has no "who", so the lookup goes outward
    // and finds olga; the second sets its own, which hides the outer one.
    d.Add("rows").Set("n", "1");
    d.Add("rows").Set("n", "<2>").Set("who", "vera");
    EXPECT_EQ(Render("{{#rows}}[{{n}} {{who}}]{{/rows}}", d), "[1 olga][&lt;2&gt; vera]");
    // Plain sections show for a true flag and a non-empty text, giving a and d. Inverted ones show
    // for a false flag, an empty text and a missing name, giving c, f and g. The list has rows, so
    // its inverted section, h, stays out.
    EXPECT_EQ(Render("{{#on}}a{{/on}}{{#off}}b{{/off}}{{^off}}c{{/off}}{{#who}}d{{/who}}{{#empty}}e{{/empty}}"
                     "{{^empty}}f{{/empty}}{{^none}}g{{/none}}{{^rows}}h{{/rows}}",
                     d),
              "acdfg");
    std::string error;
    // An unclosed section, a close that names another section, a close without an open and a tag
    // without its end are all refused while parsing, so a broken template does not reach
    // rendering.
    EXPECT_FALSE(Template::Parse("{{#a}}x", error));
    EXPECT_NE(error.find("never closed"), std::string::npos);
    EXPECT_FALSE(Template::Parse("{{#a}}x{{/b}}", error));
    EXPECT_FALSE(Template::Parse("x{{/a}}", error));
    EXPECT_FALSE(Template::Parse("{{a", error));
}

TEST(ConsoleForms, FormsCookiesMoneyAndReasonsParse) {
    // The first of two equal names wins, so "a" stays 1. A plus becomes a space, a name without an
    // equals sign has an empty value, and a percent sign without two hex digits after it is kept
    // as it came.
    auto f = server::console::ParseForm("a=1&b=x+y%3Cz%3E&c&a=2&d=%zz&e=%4");
    EXPECT_EQ(f["a"], "1");
    EXPECT_EQ(f["b"], "x y<z>");
    EXPECT_EQ(f["c"], "");
    EXPECT_EQ(f["d"], "%zz");
    EXPECT_EQ(f["e"], "%4");
    EXPECT_EQ(server::console::CookieValue("x=1; console_session=abc; y=2", "console_session"), "abc");
    // The cookie's whole name must match; finding the name at the end of a longer one is not
    // enough.
    EXPECT_EQ(server::console::CookieValue("my_console_session=abc", "console_session"), "");
    EXPECT_EQ(server::console::CookieValue("", "console_session"), "");
    // One decimal digit means tenths, so 12.5 is 1250 and not 1205. A point needs digits on both
    // sides and at most two after it. The sixteen nines are refused although their cents, just
    // under 1e18, would still fit in an int64, so the parser's limit is lower than overflow.
    const std::pair<const char*, std::optional<int64_t>> money[] = {
        {"12", 1200}, {"12.5", 1250}, {"12.05", 1205}, {"0", 0}, {"", std::nullopt}, {"1.234", std::nullopt},
        {"-1", std::nullopt}, {"1.", std::nullopt}, {".5", std::nullopt}, {"1e3", std::nullopt},
        {"9999999999999999", std::nullopt}};
    for (const auto& [text, cents] : money) EXPECT_EQ(server::console::ParseMoney(text), cents) << text;
    // A reason must have text, stay on one line and be shorter than 201 characters; punctuation
    // such as a colon or comma is accepted.
    EXPECT_TRUE(server::console::ValidRejectReason("Fraud: two devices, one account"));
    EXPECT_FALSE(server::console::ValidRejectReason(""));
    EXPECT_FALSE(server::console::ValidRejectReason("two\nlines"));
    EXPECT_FALSE(server::console::ValidRejectReason(std::string(201, 'x')));
}

TEST(ConsoleThrottle, FailuresAreFreeThenSlowedThenLockedAndASuccessForgetsThem) {
    server::console::ThrottlePolicy p;  // 3 free, then 5 s doubling, locked for 15 min at 10
    server::console::SignInThrottle t(p);
    // The throttle takes the time as an argument, so the case moves it by hand without sleeping.
    int64_t now = 1000;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.WaitFor("olga", now), 0);
        t.Failed("olga", now);
    }
    EXPECT_EQ(t.WaitFor("olga", now), 5);
    EXPECT_EQ(t.WaitFor("other", now), 0);  // per name
    now += 5;
    EXPECT_EQ(t.WaitFor("olga", now), 0);
    // The count survives the wait: this is the fourth failure, so the 5 seconds double to 10
    // instead of starting again.
    t.Failed("olga", now);
    EXPECT_EQ(t.WaitFor("olga", now), 10);
    // The loop counter is the number of the failure, so it ends on the tenth. Each step of 1000 s
    // outlasts the longest wait, yet the failures still add up. Doubling alone would give 5 * 2^7
    // = 640 s at the tenth, so the 900 s expected below can only come from the lock.
    for (int i = 5; i <= 10; ++i) {
        now += 1000;
        t.Failed("olga", now);
    }
    EXPECT_EQ(t.WaitFor("olga", now), 15 * 60);
    // A success clears the name at once, even while it is locked.
    t.Succeeded("olga");
    EXPECT_EQ(t.WaitFor("olga", now), 0);
}

TEST(ConsolePasswords, HashesAreArgon2idAndVerifyOnlyTheirPassword) {
    // The stored text names its algorithm in front and must not contain the password. An empty
    // stored hash verifies no password, so an operator row without a hash cannot be signed in to.
    const std::string h = server::console::HashPassword("correct horse");
    ASSERT_EQ(h.rfind("$argon2id$", 0), 0u) << h;
    EXPECT_EQ(h.find("correct horse"), std::string::npos);
    EXPECT_TRUE(server::console::VerifyPassword(h, "correct horse"));
    EXPECT_FALSE(server::console::VerifyPassword(h, "correct hors"));
    EXPECT_FALSE(server::console::VerifyPassword("", "correct horse"));
    EXPECT_NE(server::console::HashPassword("correct horse"), h);  // salted
    EXPECT_EQ(server::console::RandomToken().size(), 64u);
    EXPECT_NE(server::console::RandomToken(), server::console::RandomToken());
}

// Builds a complete review whose key, submission id and request hash all derive from one id, so
// different ids are separate submissions to the store. Mail and payout account start out equal;
// cases about shared accounts overwrite the account afterwards.
server::ReviewRecord Review(const std::string& id, const std::string& device, int64_t at,
                            const std::string& currency = "coin", int64_t value = 2500) {
    server::ReviewRecord r;
    r.submissionKey = r.submissionId = id;
    r.requestHash = "h-" + id;
    r.timestamp = at;
    r.deviceId = device;
    r.email = r.paypalAccount = "player@example.com";
    r.itemName = "Card25";
    r.itemCurrency = currency;
    r.amountCents = 40000;
    r.itemValueCents = value;
    r.achievement = "{}";
    return r;
}

// A class of its own gives these cases their own suite name, which the instantiation below runs
// once for each review engine.
class ConsoleStoreEngines : public storetest::ReviewStoreCase {};

// Runs the store calls the console relies on in one sequence: operators, then reviews and filters,
// then the audit trail and figures. The later expectations depend on the rows and the decision
// made earlier, so the order of the blocks matters.
TEST_P(ConsoleStoreEngines, OperatorsAuditLinesFiguresAndFiltersAreKept) {
    auto s = Open();
    ASSERT_TRUE(s);
    std::string error;
    EXPECT_FALSE(s->FindOperator("olga", error)) << error;
    ASSERT_TRUE(s->PutOperator({"olga", "viewer", "$argon2id$x", 5}, error)) << error;
    // Putting an existing name replaces its role and hash, so a single row is left: one removal
    // succeeds and the next finds nothing.
    ASSERT_TRUE(s->PutOperator({"olga", "approver", "$argon2id$y", 6}, error)) << error;
    auto op = s->FindOperator("olga", error);
    ASSERT_TRUE(op) << error;
    EXPECT_EQ(op->role, "approver");
    EXPECT_EQ(op->hash, "$argon2id$y");
    EXPECT_TRUE(s->RemoveOperator("olga", error)) << error;
    // Removing a name that is not there returns false but leaves the error empty. That is how a
    // caller tells "nothing to remove" from a store that failed.
    EXPECT_FALSE(s->RemoveOperator("olga", error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(s->FindOperator("olga", error));

    // Day number 20000 counted from the epoch, as the second of its UTC midnight. Reviews a and b
    // fall on that day and c falls 5 s into day 20001, which the daily figures below rely on.
    const int64_t day = 20000 * int64_t{86400};
    std::vector<std::string> stored;
    for (const auto& r : {Review("a", "dev1", day + 10), Review("b", "dev2", day + 20, "cash", 900),
                          Review("c", "dev3", day + 86400 + 5, "coin", 12000)}) {
        auto res = s->Insert(r);
        ASSERT_EQ(res.outcome, server::ReviewOutcome::Stored) << res.error;
        // The store assigns the review id on insert, so it is taken from the returned record and
        // not from what was passed in.
        stored.push_back(res.record.reviewId);
    }
    const std::string b = stored[1];
    auto found = s->FindReview(b, error);
    ASSERT_TRUE(found) << error;
    EXPECT_EQ(found->deviceId, "dev2");
    EXPECT_FALSE(s->FindReview("rv_none", error));
    EXPECT_EQ(error, "");

    // Currency and amount bounds page in the store, oldest first.
    auto ids = [&](server::ReviewPageQuery q) {
        // Joins the submission ids in page order, so a single comparison checks both which reviews
        // match and how they are sorted.
        server::ReviewPage page;
        EXPECT_TRUE(s->List(q, page, error)) << error;
        std::string out;
        for (auto& r : page.reviews) out += r.submissionId;
        return out;
    };
    server::ReviewPageQuery q;
    q.currency = "coin";
    EXPECT_EQ(ids(q), "ac");
    // Equal bounds still find review a, worth exactly 2500, so both ends are inclusive. Review c
    // passes the currency filter but is worth 12000.
    q.minValueCents = 2500;
    q.maxValueCents = 2500;
    EXPECT_EQ(ids(q), "a");
    // Starts again from an empty query, so the currency and upper bound are gone. A minimum of
    // 1000 drops b, worth 900; nothing has been decided yet, so the status filter removes none.
    q = {};
    q.minValueCents = 1000;
    q.status = "open";
    EXPECT_EQ(ids(q), "ac");

    // Applying a decision must leave its own audit line, since no AddAudit call is made for it.
    // The forfeit flag shows up there as a suffix to the reason.
    server::ReviewDecision d;
    d.reviewId = b;
    d.action = "rejected";
    d.reason = "two <devices>";
    d.forfeit = true;
    d.by = "olga";
    d.at = day + 100;
    ASSERT_EQ(s->ApplyDecision(d).outcome, server::DecideOutcome::Decided);
    // Stored after the decision but dated before it: day + 50 against day + 100. The trail must
    // therefore sort by time and not by the order of insertion, which puts the rejection between
    // the two added lines.
    ASSERT_TRUE(s->AddAudit({day + 50, "olga", "signed in", "", "approver"}, error)) << error;
    ASSERT_TRUE(s->AddAudit({day + 200, "olga", "showed mail and account", b, ""}, error)) << error;
    std::vector<server::AuditLine> lines;
    ASSERT_TRUE(s->AuditTrail("", 10, lines, error)) << error;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].action, "showed mail and account");
    EXPECT_EQ(lines[1].action, "rejected");
    EXPECT_EQ(lines[1].detail, "two <devices> (amount forfeited)");
    EXPECT_EQ(lines[1].reviewId, b);
    EXPECT_EQ(lines[2].action, "signed in");
    // Asking for one review leaves out the sign-in, which belongs to no review. An empty id, as
    // used above, means the whole trail.
    ASSERT_TRUE(s->AuditTrail(b, 10, lines, error)) << error;
    EXPECT_EQ(lines.size(), 2u);
    ASSERT_TRUE(s->AuditTrail("", 1, lines, error)) << error;
    EXPECT_EQ(lines.size(), 1u);

    server::ReviewStats stats;
    // The first day adds 2500 and 900 to 3400, so the rejected review still counts among its day's
    // requests and value. Only the status figures tell it apart.
    ASSERT_TRUE(s->Stats(day, stats, error)) << error;
    ASSERT_EQ(stats.days.size(), 2u);
    EXPECT_EQ(stats.days[0].day, 20000);
    EXPECT_EQ(stats.days[0].requests, 2);
    EXPECT_EQ(stats.days[0].valueCents, 3400);
    EXPECT_EQ(stats.days[1].valueCents, 12000);
    EXPECT_EQ(stats.byStatus["open"], 2);
    EXPECT_EQ(stats.byStatus["rejected"], 1);
    // Starting at the next midnight drops the whole first day and keeps c.
    ASSERT_TRUE(s->Stats(day + 86400, stats, error)) << error;
    EXPECT_EQ(stats.days.size(), 1u);
}

// The devices sharing a payout account: each with when it first asked for the configuration, its
// earliest request, all its requests (to any account) and its latest, the asking device left out.
TEST_P(ConsoleStoreEngines, TheOtherDevicesOfAnAccountAreListedEarliestFirst) {
    auto s = Open();
    ASSERT_TRUE(s);
    std::string error;
    // Holds both kinds of quote and markup, so an engine that does not quote device ids properly
    // would fail here or return a different id.
    const std::string quoted = "dev'b\"<x>";
    auto put = [&](const std::string& id, const std::string& device, int64_t at, const std::string& account,
                   const std::string& currency = "coin") {
        auto r = Review(id, device, at, currency);
        r.paypalAccount = account;
        auto res = s->Insert(r);
        EXPECT_EQ(res.outcome, server::ReviewOutcome::Stored) << id << " " << res.error;
        return res.record.reviewId;
    };
    put("self", "dev-self", 500, "shared@example.com");
    put("a1", "dev-a", 1000, "shared@example.com");
    // Sent to another account and in another currency, yet it must count: once the device is
    // listed for the shared account, its request total and latest review cover everything it sent.
    // dev-a thus has 2 requests, the latest at 3000.
    const std::string aLatest = put("a2", "dev-a", 3000, "else@example.com", "cash");
    const std::string b = put("b1", quoted, 2000, "shared@example.com");
    // This device never used the shared account, so it must not be listed.
    put("c1", "dev-c", 1500, "else@example.com");
    // The first sighting is recorded apart from the requests, which lets it lie before the
    // earliest one: 100 against 1000.
    ASSERT_TRUE(s->RecordDevice("dev-a", "", 100, error)) << error;

    std::vector<server::AccountDevice> out;
    ASSERT_TRUE(s->DevicesOfAccount("shared@example.com", "dev-self", 50, out, error)) << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].deviceId, "dev-a");
    EXPECT_EQ(out[0].firstSeen, 100);
    EXPECT_EQ(out[0].firstRequest, 1000);
    EXPECT_EQ(out[0].requests, 2);
    EXPECT_EQ(out[0].latestReviewId, aLatest);
    EXPECT_EQ(out[1].deviceId, quoted);
    EXPECT_EQ(out[1].firstSeen, 0);  // never asked for the configuration
    EXPECT_EQ(out[1].firstRequest, 2000);
    EXPECT_EQ(out[1].requests, 1);
    EXPECT_EQ(out[1].latestReviewId, b);
    // The separate count must agree with the length of the list above.
    EXPECT_EQ(s->OtherDevicesOfAccount("shared@example.com", "dev-self", error), 2);

    // The limit cuts after sorting by earliest request, so it keeps dev-a from 1000 and drops the
    // device from 2000.
    ASSERT_TRUE(s->DevicesOfAccount("shared@example.com", "dev-self", 1, out, error)) << error;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].deviceId, "dev-a");
    // The left-out device is whichever one is asking. Seen from dev-a, dev-self appears, and with
    // its request at 500 it comes first.
    ASSERT_TRUE(s->DevicesOfAccount("shared@example.com", "dev-a", 50, out, error)) << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].deviceId, "dev-self");
    ASSERT_TRUE(s->DevicesOfAccount("nobody@example.com", "dev-self", 50, out, error)) << error;
    EXPECT_TRUE(out.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsoleStoreEngines, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& p) { return std::string(server::EngineName(p.param)); });

// A device's reported totals over time come from the analytics store, newest first, its own only.
class ConsoleLogEngines : public ::testing::TestWithParam<Engine> {
protected:
    // Declared before the store because the store is built from it; members are destroyed in
    // reverse, so the store goes before its directory.
    testsupport::TempDir dir;
    storetest::ScratchStore store{GetParam(), dir};
};

TEST_P(ConsoleLogEngines, AStatusHistoryIsTheDevicesLatestStatusRecordsNewestFirst) {
    STORE_OR_SKIP(store);
    std::string error;
    auto logs = server::OpenLogStorage(store.target(), error);
    ASSERT_TRUE(logs) << error;
    // Builds rows by splitting a JSON record instead of filling fields by hand. The texts go into
    // the JSON unescaped, so they must not hold double quotes or backslashes. The apostrophe in
    // the device name is harmless there but tests the engine's own quoting.
    auto row = [](const std::string& ev, const std::string& device, const std::string& value) {
        server::LogRow r;
        const std::string record = "{\"ev\":\"" + ev + "\",\"deviceId\":\"" + device + "\",\"value\":\"" + value + "\"}";
        EXPECT_TRUE(server::SplitLogRecord(record, r)) << record;
        return r;
    };
    // Each round stores three rows under one receive time, of which only the first has both the
    // wanted event and the wanted device. Four rounds leave t0 to t3, so a limit of 3 returns t3,
    // t2 and t1.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(logs->Insert({row("kov_status", "dev'1", "t" + std::to_string(i)), row("game_start", "dev'1", "g"),
                                  row("kov_status", "dev2", "other")},
                                 1000 + i, error))
            << error;
    }
    std::vector<server::LogRow> out;
    ASSERT_TRUE(logs->StatusHistory("dev'1", 3, out, error)) << error;
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].value, "t3");
    EXPECT_EQ(out[0].receivedMs, 1003);
    EXPECT_EQ(out[2].value, "t1");
    ASSERT_TRUE(logs->StatusHistory("nobody", 3, out, error)) << error;
    EXPECT_TRUE(out.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsoleLogEngines,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres, Engine::ClickHouse),
                         [](const ::testing::TestParamInfo<Engine>& p) { return std::string(server::EngineName(p.param)); });

// The console over a SQLite store with a clock the case moves.
class ConsoleApp : public ::testing::Test {
protected:
    static constexpr int64_t kStart = 1767225600;  // 2026-01-01T00:00:00Z
    testsupport::TempDir dir;
    // The console is built over this context and its clock reads the fixture, so it is declared
    // before the console and outlives it.
    server::ServerContext ctx;
    // Seconds, moved by the cases. It is atomic because the case over the real transport runs
    // handlers on the server's threads.
    std::atomic<int64_t> now{kStart};
    std::unique_ptr<server::console::Console> console;
    server::RouteTable routes;
    // The review ids the store gave to the two reviews of SetUp, one with a flag and one without.
    std::string flagged, plain;
    // Device-supplied text with a script element and both kinds of quote; the mail below begins by
    // closing an attribute and its tag. A page that inserts either one unescaped would contain a
    // literal script tag, which the cases search for.
    const std::string evilDevice = "<script>alert(\"d\")</script>'dev";
    const std::string evilMail = "\"><script>alert(1)</script>@example.com";

    void SetUp() override {
        std::string error;
        const std::string db = dir.path() + "/server.sqlite3";
        ASSERT_TRUE(ctx.reviews.Open(db, error)) << error;
        // The context wants milliseconds while the cases count in seconds.
        ctx.nowMillis = [this] { return now.load() * 1000; };
        ctx.log = [](const std::string&) {};
        auto& s = *ctx.reviews.storage();
        // Each operator's password is the name followed by "-password"; the cases sign in with
        // that.
        for (auto [name, role] : {std::pair{"olga", "approver"}, std::pair{"vera", "viewer"}})
            ASSERT_TRUE(s.PutOperator({name, role, server::console::HashPassword(std::string(name) + "-password"), 1}, error));
        // The flagged review is 50 s older than the plain one, which fixes their order in the
        // queue.
        auto r = Review("s1", evilDevice, kStart - 100);
        r.email = r.paypalAccount = evilMail;
        r.flag = "device unknown";
        flagged = s.Insert(r).record.reviewId;
        plain = s.Insert(Review("s2", "dev-plain", kStart - 50)).record.reviewId;
        ASSERT_FALSE(flagged.empty());
        ASSERT_FALSE(plain.empty());
        // Short limits, so a case can cross them in a few steps: a session ends after 60 s without
        // a request or 600 s in total.
        server::console::ConsoleOptions o;
        o.port = 0;
        o.idleSeconds = 60;
        o.maxSeconds = 600;
        console = std::make_unique<server::console::Console>(ctx, o);
        // A failed load ends SetUp here, so no routes are taken from a console that did not load.
        ASSERT_TRUE(console->Load(error)) << error;
        routes = console->Routes();
    }

    // Holds the cookies of one client by name. Copying it copies the session, which the sign-out
    // case uses.
    struct Browser {
        std::map<std::string, std::string> cookies;
        std::string Header() const {
            std::string h;
            for (auto& [k, v] : cookies) h += (h.empty() ? "" : "; ") + k + "=" + v;
            return h;
        }
    };

    // Sends one request straight through the route table, without a socket, and then updates the
    // browser's cookies from the answer as a real browser would. A path without a route gets a
    // bare 404 made here, so the header checks below do not apply to it.
    server::Response Call(Browser& b, const std::string& method, const std::string& target, const std::string& body = "") {
        server::Request req;
        req.method = method;
        // Without a question mark the position is npos, and substr then takes the whole target as
        // the path.
        const size_t q = target.find('?');
        req.path = target.substr(0, q);
        if (q != std::string::npos) req.query = target.substr(q + 1);
        req.body = body;
        req.headers.emplace_back("Cookie", b.Header());
        server::Response res;
        const server::Route* route = routes.Find(method, req.path);
        if (!route) {
            res.status = 404;
            return res;
        }
        route->handler(req, res);
        // Every answer carries the policy headers.
        EXPECT_NE(res.get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos) << target;
        EXPECT_EQ(res.get_header_value("X-Frame-Options"), "DENY") << target;
        EXPECT_EQ(res.get_header_value("Referrer-Policy"), "no-referrer") << target;
        // Takes the name up to the equals sign and the value up to the first semicolon:
        // "console_session=abc; Path=/" has them at 15 and 19, so three characters are kept.
        // Max-Age=0 is how the server deletes a cookie, so that one is erased instead of stored.
        for (auto& [k, v] : res.headers) {
            if (k != "Set-Cookie") continue;
            const size_t eq = v.find('='), semi = v.find(';');
            const std::string value = v.substr(eq + 1, semi - eq - 1);
            if (v.find("Max-Age=0") != std::string::npos) b.cookies.erase(v.substr(0, eq));
            else b.cookies[v.substr(0, eq)] = value;
        }
        return res;
    }

    // Returns the text between two marks, or nothing if the first is absent. If only the second is
    // absent, the rest of the text is returned, because the length then runs past the end.
    static std::string Between(const std::string& text, const std::string& before, const std::string& after) {
        const size_t a = text.find(before);
        if (a == std::string::npos) return "";
        const size_t e = text.find(after, a + before.size());
        return text.substr(a + before.size(), e - a - before.size());
    }
    // Takes the token of the first form on the page. A page without one gives an empty text, so
    // callers check its length before relying on it.
    static std::string Csrf(const std::string& page) { return Between(page, "name=\"csrf\" value=\"", "\""); }

    // Loads the sign-in page first, because the form is refused without the token from that page.
    // Name and password go into the body unencoded, so they must not contain characters such as an
    // ampersand, plus or percent sign.
    server::Response SignIn(Browser& b, const std::string& name, const std::string& password) {
        const std::string token = Csrf(Call(b, "GET", "/login").body);
        return Call(b, "POST", "/login", "csrf=" + token + "&name=" + name + "&password=" + password);
    }
    // Reads the status from the store and not from a page, so a page that merely claims a decision
    // does not pass. A missing review gives a text that no status equals.
    std::string Status(const std::string& id) {
        std::string error;
        auto r = ctx.reviews.storage()->FindReview(id, error);
        return r ? r->status : "none: " + error;
    }
};

// Walks one session from sign-in to the overview. The statuses left by each step are the starting
// point of the next, and the figures at the end depend on all of them.
TEST_F(ConsoleApp, AnApproverSignsInFindsTheFlaggedReviewApprovesItAndTheAuditSaysWho) {
    Browser b;
    EXPECT_EQ(Call(b, "GET", "/").get_header_value("Location"), "/login");
    auto res = SignIn(b, "olga", "olga-password");
    ASSERT_EQ(res.status, 303) << res.body;
    const std::string cookie = res.get_header_value("Set-Cookie");
    for (const char* attr : {"HttpOnly", "SameSite=Strict", "Path=/"}) EXPECT_NE(cookie.find(attr), std::string::npos) << cookie;
    EXPECT_EQ(cookie.find("Secure"), std::string::npos);  // plain HTTP on loopback
    EXPECT_EQ(b.cookies["console_session"].size(), 64u);

    const std::string queue = Call(b, "GET", "/").body;
    EXPECT_NE(queue.find("<tr class=\"flagged\">"), std::string::npos);
    EXPECT_NE(queue.find("device unknown"), std::string::npos);
    EXPECT_LT(queue.find(flagged), queue.find(plain));  // oldest first
    // Device text is text: never markup, never an attribute's end.
    EXPECT_EQ(queue.find("<script>"), std::string::npos);
    EXPECT_NE(queue.find("&lt;script&gt;alert(&quot;d&quot;)&lt;/script&gt;&#39;dev"), std::string::npos);
    // The unmarked filter must leave out the review that has a flag.
    EXPECT_EQ(Call(b, "GET", "/?mark=unmarked").body.find(flagged), std::string::npos);
    // Both bounds become 2500 cents, the review's exact value, so they are inclusive here too;
    // 25.01 below is one cent too much. Text that is not money is answered with 400 instead of
    // being ignored.
    EXPECT_NE(Call(b, "GET", "/?state=any&currency=coin&min=25&max=25.00").body.find(flagged), std::string::npos);
    EXPECT_EQ(Call(b, "GET", "/?min=25.01").body.find(flagged), std::string::npos);
    EXPECT_EQ(Call(b, "GET", "/?min=lots").status, 400);

    std::string page = Call(b, "GET", "/review?id=" + flagged).body;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("@example.com"), std::string::npos);  // masked
    EXPECT_NE(page.find("id=\"approve\""), std::string::npos);
    // One token serves every form post of this session below, including those for the other
    // review.
    const std::string csrf = Csrf(page);
    ASSERT_EQ(csrf.size(), 64u);

    res = Call(b, "POST", "/review/decide", "csrf=" + csrf + "&id=" + flagged + "&action=approve");
    ASSERT_EQ(res.status, 303);
    EXPECT_EQ(res.get_header_value("Location"), "/review?id=" + flagged + "&done=approved");
    EXPECT_EQ(Status(flagged), "approved");
    // Follows the redirect as a browser would, so the message and the new audit line come from a
    // fresh page load.
    page = Call(b, "GET", res.get_header_value("Location")).body;
    EXPECT_NE(page.find("Approved."), std::string::npos);
    EXPECT_NE(page.find("<td>olga</td><td>approved</td>"), std::string::npos);
    EXPECT_NE(page.find("id=\"reopen\""), std::string::npos);
    // The command line's rule: a decided review is not decided again.
    res = Call(b, "POST", "/review/decide", "csrf=" + csrf + "&id=" + flagged + "&action=approve");
    EXPECT_EQ(res.get_header_value("Location"), "/review?id=" + flagged + "&done=already");
    EXPECT_NE(Call(b, "GET", "/audit").body.find("<td>olga</td><td>approved</td>"), std::string::npos);

    // A rejection needs the device's reason rule; a reopen brings it back.
    res = Call(b, "POST", "/review/decide", "csrf=" + csrf + "&id=" + plain + "&action=reject&reason=");
    EXPECT_EQ(res.get_header_value("Location"), "/review?id=" + plain + "&done=reason");
    // The refused rejection must leave the review untouched, not only show a message.
    EXPECT_EQ(Status(plain), "open");
    res = Call(b, "POST", "/review/decide", "csrf=" + csrf + "&id=" + plain + "&action=reject&reason=Two+devices&forfeit=1");
    EXPECT_EQ(Status(plain), "rejected");
    EXPECT_NE(Call(b, "GET", "/review?id=" + plain).body.find("Two devices (amount forfeited)"), std::string::npos);
    Call(b, "POST", "/review/decide", "csrf=" + csrf + "&id=" + plain + "&action=reopen");
    EXPECT_EQ(Status(plain), "open");

    // At this point the flagged review is approved and the plain one is open again. One is
    // therefore pending, and the rate is 100 % because the rejection that was reopened no longer
    // counts.
    const std::string overview = Call(b, "GET", "/overview").body;
    EXPECT_NE(overview.find("id=\"pending\">1<"), std::string::npos);
    EXPECT_NE(overview.find("id=\"rate\">100 %<"), std::string::npos);
    res = Call(b, "GET", "/overview.svg");
    EXPECT_EQ(res.contentType, "image/svg+xml");
    EXPECT_EQ(res.body.rfind("<svg", 0), 0u);
}

// Checks two separate barriers: the form token, which even an approver must send, and the role,
// which stops a viewer whose token is right.
TEST_F(ConsoleApp, FormsWithoutTheirTokenAndViewersDecisionsAreRefused) {
    Browser olga, vera;
    ASSERT_EQ(SignIn(olga, "olga", "olga-password").status, 303);
    ASSERT_EQ(SignIn(vera, "vera", "vera-password").status, 303);
    const std::string olgaCsrf = Csrf(Call(olga, "GET", "/").body);
    // Three bodies: no token, an empty one, and one of the right length with the wrong content.
    // Sign-out is refused as well, so olga's session is still alive for the rest of the case.
    for (const std::string& body : {"id=" + flagged + "&action=approve", "csrf=&id=" + flagged + "&action=approve",
                                    "csrf=" + std::string(64, 'a') + "&id=" + flagged + "&action=approve"}) {
        EXPECT_EQ(Call(olga, "POST", "/review/decide", body).status, 403) << body;
        EXPECT_EQ(Call(olga, "POST", "/review/reveal", body).status, 403) << body;
        EXPECT_EQ(Call(olga, "POST", "/logout", body).status, 403) << body;
    }
    // One session's token is no other's.
    const std::string page = Call(vera, "GET", "/review?id=" + flagged).body;
    const std::string veraCsrf = Csrf(page);
    EXPECT_EQ(Call(olga, "POST", "/review/decide", "csrf=" + veraCsrf + "&id=" + flagged + "&action=approve").status, 403);
    // The sign-in form has its own token.
    EXPECT_EQ(Call(olga, "POST", "/login", "name=olga&password=olga-password").status, 403);

    // The viewer's page does not offer the buttons, but that alone stops nobody. The posts below
    // send the same requests directly with vera's valid token and must be refused for her role.
    for (const char* button : {"id=\"approve\"", "id=\"reject\"", "id=\"reopen\"", "id=\"reveal\""})
        EXPECT_EQ(page.find(button), std::string::npos) << button;
    EXPECT_NE(page.find("id=\"viewer-note\""), std::string::npos);
    auto res = Call(vera, "POST", "/review/decide", "csrf=" + veraCsrf + "&id=" + flagged + "&action=approve");
    EXPECT_EQ(res.status, 403);
    EXPECT_NE(res.body.find("Viewers cannot decide"), std::string::npos);
    EXPECT_EQ(Call(vera, "POST", "/review/reveal", "csrf=" + veraCsrf + "&id=" + flagged).status, 403);
    EXPECT_EQ(Status(flagged), "open");

    // An approver's full view is an audit line, stored before the page is shown.
    res = Call(olga, "POST", "/review/reveal", "csrf=" + olgaCsrf + "&id=" + flagged);
    ASSERT_EQ(res.status, 200);
    // The full view shows the mail unmasked but still escaped.
    EXPECT_NE(res.body.find(server::console::HtmlEscape(evilMail)), std::string::npos);
    EXPECT_EQ(res.body.find("<script>"), std::string::npos);
    std::vector<server::AuditLine> lines;
    std::string error;
    ASSERT_TRUE(ctx.reviews.storage()->AuditTrail(flagged, 10, lines, error));
    // Exactly one line: the refused attempts on this review, by either operator, left none.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].by, "olga");
    EXPECT_EQ(lines[0].action, "showed mail and account");
}

TEST_F(ConsoleApp, SignInFailuresNeverTellWhetherTheNameExistsAndAreSlowed) {
    Browser b;
    auto known = SignIn(b, "olga", "wrong");
    auto unknown = SignIn(b, "nobody", "wrong");
    EXPECT_EQ(known.status, 401);
    EXPECT_EQ(unknown.status, 401);
    // Cuts out just the error text, so the answers for a known and an unknown name can be compared
    // word for word.
    auto text = [](const server::Response& r) { return Between(r.body, "id=\"error\">", "<"); };
    EXPECT_EQ(text(known), "Wrong name or password.");
    EXPECT_EQ(text(known), text(unknown));
    // With the first attempt above, these make three failures for olga, all the free ones. The
    // next attempt is therefore answered with 429.
    SignIn(b, "olga", "wrong");
    SignIn(b, "olga", "wrong");
    auto slowed = SignIn(b, "olga", "wrong");
    EXPECT_EQ(slowed.status, 429);
    EXPECT_NE(text(slowed).find("Too many failed sign-ins"), std::string::npos);
    EXPECT_EQ(SignIn(b, "olga", "olga-password").status, 429);  // the right password waits too
    for (int i = 0; i < 2; ++i) SignIn(b, "nobody", "wrong");
    EXPECT_EQ(SignIn(b, "nobody", "wrong").status, 429);  // the same for a name that does not exist
    // The clock has stood still until now, so all failures share one moment. The two attempts
    // refused during the wait must not have counted: a fourth failure would have doubled the wait
    // to 10 s and this sign-in would still be refused.
    now += 5;
    EXPECT_EQ(SignIn(b, "olga", "olga-password").status, 303);
}

TEST_F(ConsoleApp, SessionsEndWhenIdleAfterTheirTotalTimeOnSignOutAndWithTheirOperator) {
    Browser b;
    ASSERT_EQ(SignIn(b, "olga", "olga-password").status, 303);
    now += 59;
    EXPECT_EQ(Call(b, "GET", "/").status, 200);
    // Now 118 s after sign-in, well past the idle limit. The session lives only because the
    // previous request restarted the idle time.
    now += 59;
    EXPECT_EQ(Call(b, "GET", "/").status, 200);  // each request keeps it alive
    // Exactly 60 s idle already ends the session; 59 s did not.
    now += 60;
    EXPECT_EQ(Call(b, "GET", "/").get_header_value("Location"), "/login?why=expired");
    EXPECT_NE(Call(b, "GET", "/login").body.find("Your session has ended"), std::string::npos);

    ASSERT_EQ(SignIn(b, "olga", "olga-password").status, 303);
    // Ten steps of 55 s reach 550 s, each within the idle limit, so only the total limit can end
    // the session at the next step.
    for (int i = 0; i < 10; ++i) {
        now += 55;
        EXPECT_EQ(Call(b, "GET", "/audit").status, 200) << i;
    }
    now += 55;  // 605 s since sign-in: past the total of 600, though never idle
    EXPECT_EQ(Call(b, "GET", "/audit").status, 303);

    ASSERT_EQ(SignIn(b, "olga", "olga-password").status, 303);
    Browser kept = b;  // the cookie a thief might have kept
    const std::string csrf = Csrf(Call(b, "GET", "/").body);
    auto res = Call(b, "POST", "/logout", "csrf=" + csrf);
    EXPECT_EQ(res.get_header_value("Location"), "/login?why=out");
    EXPECT_EQ(b.cookies.count("console_session"), 0u);
    // The copied cookie no longer works, so signing out ends the session on the server and does
    // not just delete the browser's cookie. A page redirects to sign-in, while a form post without
    // a session is refused with 403.
    EXPECT_EQ(Call(kept, "GET", "/").status, 303);
    EXPECT_EQ(Call(kept, "POST", "/review/decide", "csrf=" + csrf + "&id=" + flagged + "&action=approve").status, 403);

    ASSERT_EQ(SignIn(b, "olga", "olga-password").status, 303);
    std::string error;
    // Removes the operator while the session is open. The next request must notice it, redirect to
    // sign-in and drop the session, which the count of zero confirms.
    ASSERT_TRUE(ctx.reviews.storage()->RemoveOperator("olga", error));
    EXPECT_EQ(Call(b, "GET", "/").status, 303);
    EXPECT_EQ(console->Sessions(), 0u);
}

TEST_F(ConsoleApp, AReviewListsTheOtherDevicesPayingItsAccountAsTextWithTheirLatestRequest) {
    auto& s = *ctx.reviews.storage();
    std::string error;
    const std::string otherDevice = "<i>other\"dev</i>";
    // 40 s before midnight gives the 23:59:20 expected in the list, and the device record a full
    // day before gives 00:00:00 on the same date.
    auto r = Review("s3", otherDevice, kStart - 40);
    // Only the payout account is changed; the mail stays the one the plain review uses.
    r.paypalAccount = evilMail;  // the flagged review's account
    const std::string other = s.Insert(r).record.reviewId;
    ASSERT_FALSE(other.empty());
    ASSERT_TRUE(s.RecordDevice(otherDevice, "", kStart - 86400, error)) << error;
    Browser b;
    ASSERT_EQ(SignIn(b, "olga", "olga-password").status, 303);

    const std::string page = Call(b, "GET", "/review?id=" + flagged).body;
    EXPECT_NE(page.find("<td id=\"shared\" class=\"warn\">1</td>"), std::string::npos);
    // Limits the checks to the table of devices, since the review's own device does appear
    // elsewhere on the page.
    const std::string list = Between(page, "id=\"account-devices\">", "</table>");
    EXPECT_EQ(list.find("<i>"), std::string::npos);
    EXPECT_NE(list.find("<td class=\"device\">&lt;i&gt;other&quot;dev&lt;/i&gt;</td>"), std::string::npos) << list;
    EXPECT_NE(list.find("<td>2025-12-31 00:00:00 UTC</td><td>2025-12-31 23:59:20 UTC</td><td class=\"requests\">1</td>"),
              std::string::npos) << list;
    // The expected link goes through HtmlEscape because escaping also turns the equals sign of the
    // query into an entity.
    EXPECT_NE(list.find("<a href=\"" + server::console::HtmlEscape("/review?id=" + other) + "\">" + other + "</a>"), std::string::npos) << list;
    EXPECT_EQ(list.find(evilDevice), std::string::npos);  // the review's own device is no other
    EXPECT_EQ(list.find(server::console::HtmlEscape(evilDevice)), std::string::npos);

    // A device alone on its account lists none.
    const std::string alone = Call(b, "GET", "/review?id=" + plain).body;
    // The other device's review has the same mail as this one but another payout account, so a
    // count of zero shows that accounts are compared and not mail.
    EXPECT_NE(alone.find("<td id=\"shared\" class=\"\">0</td>"), std::string::npos);
    EXPECT_NE(Between(alone, "id=\"account-devices\">", "</table>").find("<td colspan=\"5\">none</td>"),
              std::string::npos);
}

// What the server sends to `bytes` on a fresh loopback connection, up to its close (10 s at most).
std::string RawExchange(int port, const std::string& bytes) {
    // A plain socket, because an HTTP client library would not send the malformed requests this is
    // meant for. On a failed socket, connect or send the result is empty, which the caller's
    // status check then reports.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string in;
    if (fd < 0) return in;
    // MSG_NOSIGNAL makes a connection the server has already closed show up as a failed send;
    // otherwise SIGPIPE could end the whole test program.
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        // One deadline for the whole exchange. The time left is worked out again before each poll,
        // so an answer that trickles in cannot stretch the wait past 10 s.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
            char buf[4096];
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            // Zero is the server's close and a negative count an error; in both cases the bytes
            // received so far are returned.
            if (n <= 0) break;
            in.append(buf, static_cast<size_t>(n));
        }
    }
    close(fd);
    return in;
}

// Over the real transport: the console's own answers and the transport's (an unknown path, a
// method no route takes, a body past the limit, a request that is no HTTP) all carry the
// console's policy headers.
TEST_F(ConsoleApp, EveryAnswerOverTheWireCarriesThePolicyHeadersErrorsIncluded) {
    server::HttpLimits limits;
    // Small enough that a declared length of 4096 is past the limit.
    limits.maxBody = 1024;
    limits.workers = 2;
    server::HttpServer http(console->Routes(), limits, [](const std::string&) {});
    std::string error;
    // Port 0 lets the system choose a free one, so binding must come before the client asks for
    // the port.
    ASSERT_TRUE(http.Bind(0, error)) << error;
    http.StartThread();
    httplib::Client c("127.0.0.1", http.port());
    c.set_connection_timeout(10);
    c.set_read_timeout(10);
    // The path "/" exists for GET, but a POST to it is answered with 404 like an unknown path. The
    // style sheet sets its own cache time, which must survive instead of being joined by the
    // default no-store.
    const struct {
        const char* method;
        const char* path;
        int status;
        const char* cache;
    } cases[] = {
        {"GET", "/no-such-page", 404, "no-store"},
        {"POST", "/", 404, "no-store"},
        {"GET", "/login", 200, "no-store"},
        {"GET", "/static/console.css", 200, "max-age=300"},  // its own value stands, once
    };
    for (const auto& k : cases) {
        const std::string what = std::string(k.method) + " " + k.path;
        auto res = std::string(k.method) == "GET" ? c.Get(k.path) : c.Post(k.path, "x", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << what << ": " << httplib::to_string(res.error());
        EXPECT_EQ(res->status, k.status) << what;
        EXPECT_NE(res->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos) << what;
        EXPECT_EQ(res->get_header_value("X-Frame-Options"), "DENY") << what;
        EXPECT_EQ(res->get_header_value("Referrer-Policy"), "no-referrer") << what;
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << what;
        // The console and the transport could both add these headers, so they are counted as well
        // as read; finding the right value would not reveal a second copy.
        EXPECT_EQ(res->get_header_value_count("X-Frame-Options"), 1u) << what;
        EXPECT_EQ(res->get_header_value_count("Cache-Control"), 1u) << what;
        EXPECT_EQ(res->get_header_value("Cache-Control"), k.cache) << what;
    }
    // The first request announces 4096 bytes but sends none, so it has to be refused on the
    // declared length alone. The second is not a valid request line.
    const std::pair<std::string, const char*> refused[] = {
        {"POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 4096\r\n\r\n", "HTTP/1.1 413"},
        {"NOT HTTP AT ALL\r\n\r\n", "HTTP/1.1 400"},
    };
    for (const auto& [bytes, status] : refused) {
        const std::string answer = RawExchange(http.port(), bytes);
        EXPECT_EQ(answer.rfind(status, 0), 0u) << answer;
        // Keeps the line break that ends the last header, so the patterns below, most of which end
        // in one, also match if their header comes last.
        const std::string head = answer.substr(0, answer.find("\r\n\r\n") + 2);
        for (const char* line : {"\r\nContent-Security-Policy: default-src 'self'", "\r\nX-Frame-Options: DENY\r\n",
                                 "\r\nReferrer-Policy: no-referrer\r\n", "\r\nX-Content-Type-Options: nosniff\r\n",
                                 "\r\nCache-Control: no-store\r\n"})
            EXPECT_NE(head.find(line), std::string::npos) << line << " in " << head;
    }
    // Stops the server while the console and context its handlers use still exist.
    http.Stop();
}

// Runs the operator commands on a database of their own, apart from the fixture's operators. They
// return 0 when done, 2 for refused input and 1 when there is no such operator to remove.
TEST_F(ConsoleApp, OperatorCommandsStoreAHashAndRefuseBadInput) {
    const std::string db = dir.path() + "/ops.sqlite3";
    std::ostringstream out, err;
    std::istringstream shortPw("short\n");
    EXPECT_EQ(server::console::AddOperatorCommand(db, "wanda", "approver", shortPw, out, err), 2);
    // Three calls share this stream, and it holds one line. The bad role and the bad name must be
    // refused before the password is read, or the last call would find nothing left and fail.
    std::istringstream pw("a long enough password\n");
    EXPECT_EQ(server::console::AddOperatorCommand(db, "wanda", "boss", pw, out, err), 2);
    EXPECT_EQ(server::console::AddOperatorCommand(db, "wa nda", "viewer", pw, out, err), 2);
    EXPECT_EQ(server::console::AddOperatorCommand(db, "wanda", "viewer", pw, out, err), 0) << err.str();
    std::string error;
    // Opens the database separately to see what was really stored: the role, and a hash that
    // verifies the password without its line break.
    auto s = server::OpenReviewStorage(db, error);
    ASSERT_TRUE(s) << error;
    auto op = s->FindOperator("wanda", error);
    ASSERT_TRUE(op);
    EXPECT_EQ(op->role, "viewer");
    EXPECT_TRUE(server::console::VerifyPassword(op->hash, "a long enough password"));
    EXPECT_EQ(server::console::RemoveOperatorCommand(db, "wanda", out, err), 0);
    EXPECT_EQ(server::console::RemoveOperatorCommand(db, "wanda", out, err), 1);
}

}  // namespace consoletest
