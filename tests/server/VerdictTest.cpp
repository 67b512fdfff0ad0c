// The operator's decisions and the verdict route: each decision kept with who, when, the reason and
// what became of the amount, one audit line each; a reopen only while the device has not received
// the verdict; a device told about its own submissions only. Also the submission's access rules and
// the listing's amount to pay. Over every review engine (SQLite always, PostgreSQL when started).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "RedeemServer.h"
#include "ReviewOperator.h"
#include "ReviewStore.h"
#include "StoreTargets.h"
#include "platform/net/JsonText.h"
#include "platform/net/WireCodec.h"
#include "support/Command.h"
#include "support/TestEngine.h"

namespace verdicttest {

using OJson = nlohmann::ordered_json;
using server::DecideOutcome;
using server::Engine;

// The server context and `Call` both use this key, so a request encrypted here opens on the server
// and its reply opens here.
const std::string kKey = "0123456789abcdef";
// The loopback server's fixed clock, and the time of each built review. Decisions are dated
// 1767300000 and fetches 1767400000 in seconds, so the order submitted, decided, fetched holds.
constexpr int64_t kNowMs = 1767225600000;  // 2026-01-01T00:00:00Z

// Builds a review in which only the id, device and currency vary. Every review shares one payout
// account, which the shared-account counts below rely on.
server::ReviewRecord Review(const std::string& id, const std::string& device, const std::string& currency = "coin") {
    server::ReviewRecord r;
    r.submissionKey = r.submissionId = id;
    r.requestHash = "h-" + id;
    r.timestamp = kNowMs / 1000;
    r.deviceId = device;
    r.email = r.paypalAccount = "player@example.com";
    r.itemName = "PayPal25";
    r.itemCurrency = currency;
    // The balance (400.00) and the item's value (25.00) differ on purpose, so a verdict that
    // reported the wrong one of the two would be noticed.
    r.amountCents = 40000;
    r.itemValueCents = 2500;
    r.achievement = "{}";
    return r;
}

// Builds an operator's decision with a fixed name and time that the audit checks compare against.
// Table cases pass an empty id, because the store hands out the review id only when the review is
// inserted.
server::ReviewDecision Decision(const std::string& id, const std::string& action, const std::string& reason = "",
                                bool forfeit = false) {
    server::ReviewDecision d;
    d.reviewId = id;
    d.action = action;
    d.reason = reason;
    d.forfeit = forfeit;
    d.by = "olga";
    d.at = 1767300000;
    return d;
}

// Runs each test once per engine. Its two helpers check success themselves, so the tests read as a
// sequence of store operations.
class VerdictEngines : public storetest::ReviewStoreCase {
protected:
    // Inserts a review that must be accepted and returns the id the store gave it, which decisions
    // need; the submission id will not do. The check is an EXPECT because gtest's ASSERT cannot be
    // used in a function that returns a value.
    std::string Stored(server::ReviewStorage& s, server::ReviewRecord r) {
        auto res = s.Insert(std::move(r));
        EXPECT_EQ(res.outcome, server::ReviewOutcome::Stored) << res.error;
        return res.record.reviewId;
    }
    // Asks for verdicts as the device would. This is not a plain read: once a decided review has
    // been fetched by its owner, a later reopen answers Delivered, so where a test calls this
    // matters.
    std::vector<server::ReviewVerdict> Fetch(server::ReviewStorage& s, const std::string& device,
                                             const std::vector<std::string>& ids) {
        std::vector<server::ReviewVerdict> v;
        std::string error;
        EXPECT_TRUE(s.Verdicts(device, ids, 1767400000, v, error)) << error;
        return v;
    }
};

TEST_P(VerdictEngines, DecisionsAreKeptAuditedAndReopenedOnlyBeforeTheDeviceFetched) {
    auto s = Open();
    ASSERT_TRUE(s);
    struct Case {
        const char* name;
        std::vector<server::ReviewDecision> steps;  // applied in order to one fresh review
        std::vector<DecideOutcome> outcomes;
        bool fetchAfter = false;                    // the device fetches after step `fetchAt`
        size_t fetchAt = 0;
        std::string status, reason;
        bool forfeit = false;
        size_t auditLines = 0;
    };
    // Only a step answered Decided adds an audit line. Reject, reopen, approve gives three lines,
    // while approve followed by a refused reject gives one. A refused step also leaves status,
    // reason and forfeit as they were.
    const Case cases[] = {
        {"approve", {Decision("", "approved")}, {DecideOutcome::Decided}, false, 0, "approved", "", false, 1},
        {"reject, returned", {Decision("", "rejected", "account closed")}, {DecideOutcome::Decided}, false, 0,
         "rejected", "account closed", false, 1},
        {"reject, forfeited", {Decision("", "rejected", "fraud", true)}, {DecideOutcome::Decided}, false, 0,
         "rejected", "fraud", true, 1},
        {"second decision refused",
         {Decision("", "approved"), Decision("", "rejected", "no")},
         {DecideOutcome::Decided, DecideOutcome::Already}, false, 0, "approved", "", false, 1},
        {"reopen before the device fetched, then decide again",
         {Decision("", "rejected", "oops"), Decision("", "reopened"), Decision("", "approved")},
         {DecideOutcome::Decided, DecideOutcome::Decided, DecideOutcome::Decided}, false, 0, "approved", "", false, 3},
        {"reopen after the device fetched",
         {Decision("", "rejected", "late"), Decision("", "reopened")},
         {DecideOutcome::Decided, DecideOutcome::Delivered}, true, 0, "rejected", "late", false, 1},
        {"reopen of an open review", {Decision("", "reopened")}, {DecideOutcome::Already}, false, 0, "open", "", false, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = "sub-" + std::to_string(n);
        // The increment sits here so that submission and device share a number, such as sub-0 with
        // dev-0. Each case needs its own device, since a device can hold one open review and the
        // last case leaves its review open.
        const std::string device = "dev-" + std::to_string(n++);
        const std::string id = Stored(*s, Review(sub, device));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // The step is copied because the table is const and the real review id is known only
            // after the insert.
            auto d = c.steps[i];
            d.reviewId = id;
            EXPECT_EQ(s->ApplyDecision(d).outcome, c.outcomes[i]) << i;
            // The fetch has to fall between two steps. With `fetchAt` 0 the rejection is delivered
            // after step 0, so the reopen in step 1 comes too late.
            if (c.fetchAfter && i == c.fetchAt) {
                ASSERT_EQ(Fetch(*s, device, {sub}).size(), 1u);
            }
        }
        // This fetch counts as delivery too, so it must come after the last step, or it would
        // change the outcome of a reopen.
        auto v = Fetch(*s, device, {sub});
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].status, c.status);
        EXPECT_EQ(v[0].reason, c.reason);
        EXPECT_EQ(v[0].forfeit, c.forfeit);
        EXPECT_EQ(v[0].amountCents, 2500) << "the item's value, not the balance";
        // An open review has no decision time and reports 0; a decided one reports the time given
        // by `Decision`.
        EXPECT_EQ(v[0].decidedAt, c.status == "open" ? 0 : 1767300000);
        std::vector<server::ReviewDecision> audit;
        std::string error;
        ASSERT_TRUE(s->Decisions(id, audit, error)) << error;
        EXPECT_EQ(audit.size(), c.auditLines);
        // The last case leaves no audit line, and calling `back()` on an empty vector is
        // undefined.
        if (!audit.empty()) {
            EXPECT_EQ(audit.back().by, "olga");
            EXPECT_EQ(audit.back().at, 1767300000);
        }
    }
    EXPECT_EQ(s->ApplyDecision(Decision("rv_none", "approved")).outcome, DecideOutcome::Absent);
    // The review is just as unknown as in the line above, yet the answer is Error and not Absent:
    // an action the store does not know takes precedence over a missing review.
    EXPECT_EQ(s->ApplyDecision(Decision("rv_none", "paid")).outcome, DecideOutcome::Error);
}

TEST_P(VerdictEngines, AVerdictFreesTheDeviceAndAReopenNeverMakesASecondOpenReview) {
    auto s = Open();
    ASSERT_TRUE(s);
    const std::string first = Stored(*s, Review("s1", "dev-a"));
    // A different submission from the same device is still refused: the limit is one open review
    // per device, not per submission id.
    EXPECT_EQ(s->Insert(Review("s2", "dev-a")).outcome, server::ReviewOutcome::OpenExists);
    ASSERT_EQ(s->ApplyDecision(Decision(first, "rejected", "typo in the account")).outcome, DecideOutcome::Decided);
    const std::string second = Stored(*s, Review("s2", "dev-a"));
    // The first may not come back while the second is open.
    auto reopen = s->ApplyDecision(Decision(first, "reopened"));
    EXPECT_EQ(reopen.outcome, DecideOutcome::OpenExists);
    // For OpenExists the `status` field carries the id of the review that stands in the way, not a
    // state word.
    EXPECT_EQ(reopen.status, second);
}

TEST_P(VerdictEngines, ADeviceLearnsOfItsOwnSubmissionsOnly) {
    auto s = Open();
    ASSERT_TRUE(s);
    const std::string mine = Stored(*s, Review("mine", "dev-a"));
    Stored(*s, Review("theirs", "dev-b"));
    ASSERT_EQ(s->ApplyDecision(Decision(mine, "approved")).outcome, DecideOutcome::Decided);
    // Three ids are asked for and one row comes back. Foreign and unknown ids are left out without
    // an error, so the device cannot tell the two apart.
    auto v = Fetch(*s, "dev-a", {"mine", "theirs", "unknown"});
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].submissionId, "mine");
    EXPECT_EQ(v[0].status, "approved");
    EXPECT_TRUE(Fetch(*s, "dev-b", {"mine"}).empty());
    // An empty list of ids is a valid request: `Fetch` expects success, and the result is simply
    // empty.
    EXPECT_TRUE(Fetch(*s, "dev-a", {}).empty());
    // Another device asking about it does not count as the device having received it... but the
    // owner's fetch above did: the decision stands.
    EXPECT_EQ(s->ApplyDecision(Decision(mine, "reopened")).outcome, DecideOutcome::Delivered);
}

TEST_P(VerdictEngines, AStoreOfThePreviousSchemaTakesDecisionsAfterItsMigration) {
    // The engines number their schemas separately, so the version to start from depends on the
    // engine under test.
    const int previous = GetParam() == Engine::Sqlite ? 4 : 3;
    std::string id;
    {
        // The store is created at the older version and filled in a block of its own, so this
        // handle is gone before the command and the migrating open use the same store.
        auto old = Open(previous);
        ASSERT_TRUE(old);
        id = Stored(*old, Review("old", "dev-old"));
    }
    // The operator's command never migrates: it says what to do instead of failing on a column.
    std::ostringstream out, err;
    server::ReviewDecisionOptions approve;
    approve.approveId = id;
    // Exit code 1 and the message show that the command stopped at the version check. The decision
    // is not applied, which is why the same review can still be rejected after the migration.
    EXPECT_EQ(server::RunReviews(store.target(), store.target(), "", approve, server::ReviewListing{}, out, err), 1);
    EXPECT_NE(err.str().find("earlier version"), std::string::npos) << err.str();
    // Opening without a version brings the store to the current schema. The review inserted before
    // must survive this, and its decision below must work on the migrated row.
    auto s = Open();
    ASSERT_TRUE(s);
    EXPECT_GT(s->SchemaVersion(), previous);
    std::string error;
    auto dev = s->FindDevice("dev-old", error);
    // An empty result would mean the lookup failed. A device that has sent no configuration
    // request gives a result with `known` false instead.
    ASSERT_TRUE(dev) << error;
    EXPECT_FALSE(dev->known);
    ASSERT_EQ(s->ApplyDecision(Decision(id, "rejected", "kept", true)).outcome, DecideOutcome::Decided);
    auto v = Fetch(*s, "dev-old", {"old"});
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(v[0].forfeit);
    // The channel a configuration request carried is remembered, and the latest one wins.
    ASSERT_TRUE(s->RecordDevice("dev-old", "promo", 200, error)) << error;
    EXPECT_EQ(s->FindDevice("dev-old", error)->channel, "promo");
    ASSERT_TRUE(s->RecordDevice("dev-old", "Organic", 300, error)) << error;
    dev = s->FindDevice("dev-old", error);
    ASSERT_TRUE(dev) << error;
    EXPECT_EQ(dev->channel, "Organic");
    // Two records were made, at 200 and 300: the channel is overwritten, but the first-seen time
    // keeps the earlier value.
    EXPECT_EQ(dev->firstSeen, 200);
    // A payout account used by another device is counted.
    Stored(*s, Review("other", "dev-new"));
    // Both dev-old and dev-new have used this account by now. The asking device is not counted, so
    // dev-new sees 1 and dev-third, which never used it, sees 2. The rejected review of dev-old
    // still counts.
    EXPECT_EQ(s->OtherDevicesOfAccount("player@example.com", "dev-new", error), 1);
    EXPECT_EQ(s->OtherDevicesOfAccount("player@example.com", "dev-third", error), 2);
    EXPECT_EQ(s->OtherDevicesOfAccount("else@example.com", "dev-new", error), 0);
}

// The engine's name becomes the suffix of each test name, so a failure shows which engine it came
// from.
INSTANTIATE_TEST_SUITE_P(Engines, VerdictEngines, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& p) { return std::string(server::EngineName(p.param)); });

// The routes over loopback, with an economy whose access rules the case picks.
class VerdictRoutes : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the server goes first, then the context it was built
    // on, then the directory holding the database. Keep this order when adding members.
    testsupport::TempDir dir;
    std::unique_ptr<server::ServerContext> ctx;
    std::unique_ptr<server::RedeemServer> srv;

    // Takes the economy file from the source tree, replaces only its `access` part and starts a
    // server on it. It returns void because it uses ASSERT.
    void Start(const OJson& access) {
        ctx = std::make_unique<server::ServerContext>();
        ctx->wireKey = kKey;
        std::string error;
        std::ifstream in(testsupport::SourceDir() + "/server/economy-low-target.json");
        ASSERT_TRUE(in);
        OJson eco = OJson::parse(in);
        eco["access"] = access;
        ctx->economy = server::Economy::Parse(eco.dump(), error);
        ASSERT_TRUE(ctx->economy) << error;
        ASSERT_TRUE(ctx->reviews.Open(Db(), error)) << error;
        ctx->nowMillis = [] { return kNowMs; };
        ctx->log = [](const std::string&) {};
        srv = std::make_unique<server::RedeemServer>(*ctx);
        // Port 0 lets the system pick a free port, which `Raw` then reads back from the server.
        ASSERT_TRUE(srv->Bind(0, error)) << error;
        srv->StartThread();
    }
    std::string Db() const { return dir / "reviews.sqlite3"; }
    // Sends the body exactly as given and checks nothing, so a test can also send one that is not
    // encrypted.
    httplib::Result Raw(const std::string& path, const std::string& body) {
        httplib::Client c("127.0.0.1", srv->port());
        return c.Post(path.c_str(), body, "text/plain");
    }
    // Makes one encrypted round trip and returns the decrypted reply. It expects HTTP 200 even for
    // a request the route refuses, so callers must look at `isSuccess` for the outcome.
    OJson Call(const std::string& path, const OJson& body) {
        auto res = Raw(path, engine::WireCodec::Encrypt(engine::JsonText::Write(body), kKey).value());
        EXPECT_TRUE(res && res->status == 200);
        // Without a reply there is no body to decrypt, so this returns before `res` is
        // dereferenced again.
        if (!res) return nullptr;
        auto plain = engine::WireCodec::Decrypt(res->body, kKey);
        EXPECT_TRUE(plain) << res->body;
        OJson j;
        // `plain` is tested first, so a reply that failed to decrypt is not dereferenced and the
        // caller gets a null value.
        EXPECT_TRUE(plain && engine::JsonText::Read(*plain, j));
        return j;
    }
    static OJson Config(const std::string& device, const std::string& channel) {
        return OJson{{"gameId", "puzzle"}, {"system", "android"}, {"packageName", "com.vorelle.picturepuzzle"},
                     {"deviceId", device}, {"idfa", "ad"}, {"channel", channel}};
    }
    // $25 of a $400 balance.
    static OJson Submit(const std::string& device, const std::string& submission) {
        // Amounts on the wire are in whole units, not cents: an `itemValue` of 25 here corresponds
        // to 2500 in a stored review.
        OJson cash{{"amount", 400}, {"paypalAccount", "player@example.com"}, {"email", "player@example.com"},
                   {"itemName", "PayPal25"}, {"itemValue", 25}, {"itemCurrency", "coin"}};
        OJson ach{{"KOV_cash_amount_coin", "400"}};
        return OJson{{"gameId", "puzzle"}, {"packageName", "com.vorelle.picturepuzzle"}, {"deviceId", device},
                     {"idfa", "ad"}, {"submissionId", submission}, {"cashInfo", cash}, {"achievement", ach}};
    }
    static OJson Status(const std::string& device, const std::vector<std::string>& ids) {
        return OJson{{"deviceId", device}, {"submissionIds", ids}};
    }
    // Runs the real operator command as a separate process on the database file the server uses.
    // Error output is merged in so messages can be searched. The arguments pass through a shell,
    // so a reason with spaces needs quotes. Here 0 means done, 1 refused and 2 unusable options.
    int Operator(const std::string& args, std::string& output) {
        const testsupport::CommandRun r =
            testsupport::RunCommand(testsupport::BinDir() + "/puzzle-server --db " + Db() + " --reviews " + args + " 2>&1");
        output = r.output;
        return r.code();
    }
};

TEST_F(VerdictRoutes, TheStatusRouteAnswersTheOperatorsDecisionToItsDeviceOnly) {
    Start(OJson{{"default", true}, {"channels", OJson::object()}, {"devices", OJson::object()}});
    Call("/mulitConfigV2", Config("dev-a", "Organic"));
    OJson a = Call("/submitV2", Submit("dev-a", "sub-1"));
    ASSERT_TRUE(a["isSuccess"].get<bool>()) << a.dump();
    const std::string id = a["data"]["reviewId"].get<std::string>();

    OJson open = Call("/review/status", Status("dev-a", {"sub-1"}));
    ASSERT_TRUE(open["isSuccess"].get<bool>()) << open.dump();
    ASSERT_EQ(open["data"]["reviews"].size(), 1u);
    EXPECT_EQ(open["data"]["reviews"][0]["state"], "open");

    std::string out;
    EXPECT_EQ(Operator("--reject " + id + " --reason 'account closed' --operator olga", out), 0) << out;
    EXPECT_NE(out.find("rejected (amount returned) by olga"), std::string::npos) << out;
    EXPECT_EQ(Operator("--approve " + id, out), 1) << "a second decision: " << out;

    // Another device, an unknown id: nothing, and the other device's asking changes nothing.
    OJson other = Call("/review/status", Status("dev-b", {"sub-1", "nope"}));
    ASSERT_TRUE(other["isSuccess"].get<bool>());
    EXPECT_TRUE(other["data"]["reviews"].empty()) << other.dump();

    // This is the first time the owner receives the decision, which is what makes the reopen below
    // fail.
    OJson told = Call("/review/status", Status("dev-a", {"sub-1", "nope"}));
    ASSERT_EQ(told["data"]["reviews"].size(), 1u) << told.dump();
    const OJson& v = told["data"]["reviews"][0];
    EXPECT_EQ(v["submissionId"], "sub-1");
    EXPECT_EQ(v["state"], "rejected");
    EXPECT_EQ(v["reason"], "account closed");
    EXPECT_EQ(v["amount"], 25.0);
    // A plain rejection gives the item's full 25 back and forfeits 0; the rejection with
    // `--forfeit` further down gives exactly the reverse.
    EXPECT_EQ(v["returned"], 25.0);
    EXPECT_EQ(v["forfeited"], 0.0);
    EXPECT_EQ(v["account"], "p***@e***.com");
    // The decision was made in another process, which the fixed clock set in `Start` does not
    // reach, so only a time above zero can be expected.
    EXPECT_GT(v["decidedAt"].get<int64_t>(), 0);

    // The device has it: the decision stands; the device may cash out again.
    EXPECT_EQ(Operator("--reopen " + id, out), 1) << out;
    EXPECT_NE(out.find("already received"), std::string::npos) << out;
    OJson again = Call("/submitV2", Submit("dev-a", "sub-2"));
    ASSERT_TRUE(again["isSuccess"].get<bool>()) << again.dump();
    const std::string id2 = again["data"]["reviewId"].get<std::string>();
    EXPECT_EQ(Operator("--reject " + id2 + " --reason fraud --forfeit", out), 0) << out;
    OJson forfeited = Call("/review/status", Status("dev-a", {"sub-2"}));
    ASSERT_EQ(forfeited["data"]["reviews"].size(), 1u);
    EXPECT_EQ(forfeited["data"]["reviews"][0]["returned"], 0.0);
    EXPECT_EQ(forfeited["data"]["reviews"][0]["forfeited"], 25.0);

    // Options that do not make a decision.
    for (const std::string& bad :
         std::vector<std::string>{"--reject " + id2, "--approve " + id2 + " --reason x", "--approve x --reopen y"})
        EXPECT_EQ(Operator(bad, out), 2) << bad << ": " << out;

    // Bodies it cannot read or that ask too much.
    auto plain = Raw("/review/status", engine::JsonText::Write(Status("dev-a", {"sub-1"})));
    ASSERT_TRUE(plain);
    // A body that is not encrypted is turned away at the HTTP level. The bodies below decrypt
    // properly and are refused inside a normal reply instead.
    EXPECT_EQ(plain->status, 400);
    // In order: no device id, a submission id with a space, an empty device id, and 33 ids in one
    // request.
    for (const OJson& body : {OJson{{"submissionIds", {"sub-1"}}}, Status("dev-a", {"a b"}),
                              Status("", {"sub-1"}), Status("dev-a", std::vector<std::string>(33, "x"))}) {
        OJson r = Call("/review/status", body);
        EXPECT_FALSE(r["isSuccess"].get<bool>()) << body.dump();
    }
}

TEST_F(VerdictRoutes, ADeviceTheAccessRulesRefuseIsRefusedAtSubmission) {
    Start(OJson{{"default", true}, {"channels", {{"closed-chan", false}}}, {"devices", {{"dev-blocked", false}}}});
    struct Case {
        const char* name;
        std::string device, channel;
        bool accepted;
    } cases[] = {
        {"open", "dev-ok", "Organic", true},
        {"blocked device", "dev-blocked", "Organic", false},
        {"closed channel", "dev-chan", "closed-chan", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A submission does not name its channel, so the configuration request has to come first
        // for the channel rule to apply.
        Call("/mulitConfigV2", Config(c.device, c.channel));
        OJson a = Call("/submitV2", Submit(c.device, "s" + std::to_string(n++)));
        EXPECT_EQ(a["isSuccess"].get<bool>(), c.accepted) << a.dump();
        if (!c.accepted) {
            EXPECT_EQ(a["msg"], "cash-out is not available for this device");
        }
    }
    // The channel of the latest configuration request counts.
    Call("/mulitConfigV2", Config("dev-chan", "Organic"));
    // Acceptance also shows that the earlier refusal left no open review behind, since that would
    // have blocked this device.
    EXPECT_TRUE(Call("/submitV2", Submit("dev-chan", "s9"))["isSuccess"].get<bool>());
}

TEST_F(VerdictRoutes, ClosedByDefaultRefusesEveryDeviceNotLetIn) {
    Start(OJson{{"default", false}, {"channels", OJson::object()}, {"devices", {{"dev-in", true}}}});
    // Neither device sends a configuration request here, so the entry under `devices` alone
    // separates them.
    EXPECT_FALSE(Call("/submitV2", Submit("dev-out", "s1"))["isSuccess"].get<bool>());
    EXPECT_TRUE(Call("/submitV2", Submit("dev-in", "s2"))["isSuccess"].get<bool>());
}

TEST_F(VerdictRoutes, TheListingShowsTheAmountToPayAndMarksASharedAccount) {
    Start(OJson{{"default", true}, {"channels", OJson::object()}, {"devices", OJson::object()}});
    ASSERT_TRUE(Call("/submitV2", Submit("dev-a", "s1"))["isSuccess"].get<bool>());
    ASSERT_TRUE(Call("/submitV2", Submit("dev-b", "s2"))["isSuccess"].get<bool>());
    // The server is shut down before the listing, which reads the reviews from the database file
    // alone.
    srv.reset();
    std::string out;
    ASSERT_EQ(Operator("--economy " + testsupport::SourceDir() + "/server/economy-low-target.json", out), 0) << out;
    EXPECT_NE(out.find("amount 25.00 coin  item PayPal25  balance 400.00"), std::string::npos) << out;
    // The line does contain "balance 400.00", so the search includes the word "amount" to catch
    // only a balance shown as the sum to pay.
    EXPECT_EQ(out.find("amount 400.00"), std::string::npos) << out;
    EXPECT_NE(out.find("payout account also used by 1 other device"), std::string::npos) << out;
}

TEST(VerdictListing, MarksAYoungDeviceOrOneWithFewGameStarts) {
    struct Case {
        // `createdAt` is in seconds and `firstSeenMs` in milliseconds. In the second row the
        // request is at 10000 s and the device was first seen at 7000 s, 3000 s earlier and under
        // the hour; in the first row the gap is 9000 s and there is no mark. Three game starts are
        // enough, two are not.
        int64_t createdAt, firstSeenMs, gameStarts;
        bool seen;
        std::vector<std::string> marks;
    } cases[] = {
        {10000, 1000000, 3, true, {}},
        {10000, 7000000, 3, true, {"device first seen less than an hour before the request"}},
        {10000, 0, 2, true, {"only 2 game starts"}},
        {100, 50000, 1, true, {"device first seen less than an hour before the request", "only 1 game start"}},
        {100, 0, 0, false, {}},  // the listing's own mark says the log store never saw it
    };
    for (const auto& c : cases) {
        server::OperatorReview r;
        r.createdAt = c.createdAt;
        server::DeviceHistory h;
        // When `seen` is false the other history values are ignored: the last row has no game
        // starts and a gap of only 100 s, yet gets no marks.
        h.seen = c.seen;
        h.firstSeenMs = c.firstSeenMs;
        h.gameStarts = c.gameStarts;
        EXPECT_EQ(server::DeviceMarks(r, h), c.marks) << c.createdAt << " " << c.firstSeenMs;
    }
}

}  // namespace verdicttest
