// The game binary against a proxy that breaks one route of the reference server at a time: the
// redeem configuration, the cash-out submission, both time requests and the log endpoint, each
// with every fault the network can bring. The game keeps playing, takes the route's fallback,
// and no cent is booked twice or lost: a submission without a definite answer stays pending and
// is booked exactly once when a healthy server answers the resend.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Settings.h"
#include "platform/net/WireCodec.h"
#include "server/ServerProcess.h"
#include "support/CashProof.h"
#include "support/FaultProxy.h"
#include "support/GameProcess.h"
#include "support/KilledGame.h"

// Its own namespace: unity batches merge the end-to-end sources into one unit.
namespace net_faults {
namespace {

using testsupport::Fault;
using testsupport::FaultProxy;
using testsupport::GameRun;

std::string WireKey() {
    std::ifstream in(testsupport::SourceDir() + "/assets/StreamingAssets/wire.key");
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    return key;
}

struct FaultName {
    Fault fault;
    const char* name;
};
const FaultName kFaults[] = {
    {Fault::Down, "server down"},          {Fault::Http500, "HTTP 500"},
    {Fault::Slow, "slower than the time-out"}, {Fault::WrongKey, "wrong wire key"},
    {Fault::GarbageBase64, "garbage Base64"},  {Fault::WrongShape, "JSON of the wrong shape"},
    {Fault::DeepJson, "very deep JSON"},       {Fault::HugeBody, "a 10 MB body"},
    {Fault::ResetMidBody, "reset mid-body"},
};

enum class Route { Config, Submission, RedeemTime, TimeServer, Log };
struct RouteCase {
    Route route;
    const char* name;
    const char* target;  // "/<service><path>" prefix the proxy breaks
    bool encrypted;      // the route's bodies travel through the wire codec
};
const RouteCase kRoutes[] = {
    {Route::Config, "configuration", "/r/mulitConfigV2", true},
    {Route::Submission, "cash-out submission", "/r/submitV2", true},
    {Route::RedeemTime, "redeem time", "/r/timestamp", false},
    {Route::TimeServer, "time server", "/t/timestamp", false},
    {Route::Log, "log endpoint", "/l/", false},
};

std::string LowTargetEconomy() { return testsupport::SourceDir() + "/server/economy-low-target.json"; }

// A store holding a balance above the first item, as two pictures of play leave it.
constexpr double kBalance = 31.25;
void SeedBalance(const std::string& dir) {
    // One store is open per process at a time.
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    engine::Settings::Open(dir);
    engine::Settings::SetFloat("KOV_cash_amount_coin", static_cast<float>(kBalance));
    engine::Settings::SetString("KOVC_cash_amount_coin", "3125");
    engine::Settings::SetString("KOV_all_keys", "KOV_cash_amount_coin#3,");
    engine::Settings::Close();
}

// The balance the game pays from, in cents; -1 when it cannot be read.
int64_t BalanceCents(const std::string& dataDir) {
    const auto c = testsupport::StoredBalanceCents(dataDir, "coin");
    return c ? c->count() : -1;
}
constexpr int64_t kBalanceCents = 3125;
std::string Tail(const std::string& out) { return out.substr(out.size() > 4000 ? out.size() - 4000 : 0); }

struct Outcome {
    std::string label, failure;
    std::vector<std::string> reviewed;  // the submissions the case had reviewed
};

class Matrix {
public:
    Matrix() : key_(WireKey()), server_({"--db", ReviewDb(), "--economy", LowTargetEconomy()}) {}
    std::string ReviewDb() const { return db_ / "server.sqlite3"; }

    Outcome Run(const RouteCase& r, const FaultName& f) {
        Outcome o{std::string(r.name) + " / " + f.name, "", {}};
        testsupport::TempDir data;
        const bool submission = r.route == Route::Submission;
        if (submission) SeedBalance(data.path());
        FaultProxy proxy(server_.port(), r.target, f.fault, Codec(r.encrypted));
        std::vector<std::string> args = {"--data-dir", data.path(), "--headless", "--fixed-dt", "0.0166667",
                                         "--redeem-url", proxy.url("r"), "--time-url", proxy.url("t"),
                                         "--log-url", proxy.url("l"), "--chn-log-url", proxy.url("l"), "--autoplay"};
        if (submission) args.insert(args.end(), {"--show-template", "PPPrefabs/PPCashOut"});
        else args.insert(args.end(), {"--wall-limit", "150"});
        // Play goes on past the fault: the first board is reached and played. A configuration
        // that never comes keeps the loading screen up through the SDK's passes (a minute): the
        // first pass given up, with the game alive, is enough there.
        const bool hangingConfig = r.route == Route::Config && f.fault == Fault::Slow;
        const std::string goesOn = submission      ? ""
                                   : hangingConfig ? "kov: http request failed"
                                                   : "autoplay: drop a piece on its home";
        // A failed time answer is said so; the run lasts until it was (a held one may not be).
        const char* said = f.fault == Fault::Slow         ? nullptr
                           : r.route == Route::TimeServer ? "the device clock stands in"
                           : r.route == Route::RedeemTime ? "kov: "
                                                          : nullptr;
        std::vector<std::string> also;
        if (said) also.push_back(said);
        // Each run lasts until what it waits on was logged; the wall caps are only for a run
        // gone wrong. The submission's run ends by itself once the broken answer was handled.
        testsupport::KilledRun run;
        if (submission) run.run = testsupport::RunGameUntil(args, {{"has no definite answer yet"}});
        else run = testsupport::RunGameKilledAt(args, {goesOn, 1, 120.0, also});
        const std::string& out = run.run.output;
        auto fail = [&](const std::string& why) {
            if (o.failure.empty()) o.failure = why + "\n" + Tail(out);
        };
        if (proxy.hits() == 0) fail("the route was never asked");
        if (submission ? !run.run.exitedWith(0) : !run.onLine) fail("the game did not play on");
        if (out.find("was booked already") != std::string::npos) fail("a booking was offered twice");
        if (out.find(FaultProxy::kErrorBody) != std::string::npos) fail("the server's error page reached the log");
        const std::string settings = testsupport::RunGame({"--data-dir", data.path(), "--print-settings"}).output;

        switch (r.route) {
            case Route::Config:
                if (out.find("the cash layer is open") != std::string::npos) fail("the cash layer opened on a broken configuration");
                if (!hangingConfig && out.find("++++OnInitFailed+++") == std::string::npos &&
                    out.find("did not start within") == std::string::npos)
                    fail("no fallback to the game without the cash layer");
                break;
            case Route::Submission: {
                if (out.find("sent for review") == std::string::npos) fail("nothing was submitted");
                if (out.find("accepted as review") != std::string::npos) fail("a broken answer was taken as an acceptance");
                const nlohmann::json before = testsupport::PrintedSettings(data.path());
                if (BalanceCents(data.path()) != kBalanceCents)
                    fail("the balance moved without a definite answer:\n" + settings);
                const testsupport::KnownSubmissions sent = testsupport::SubmissionsIn(before);
                const std::string id = sent.pending.count("coin") ? sent.pending.at("coin") : "";
                if (id.empty()) fail("the submission without an answer is no longer pending:\n" + settings);
                // A healthy server hears the stored request again and books it once. The run
                // ends with the frame of the answer (the booking is made in the same call).
                const GameRun healed = testsupport::RunGameUntil(
                    {"--data-dir", data.path(), "--headless", "--fixed-dt", "0.0166667", "--server", server_.url()},
                    {{"kov: review answer"}});
                if (!healed.exitedWith(0))
                    fail("the restart on a healthy server heard no answer\n" + Tail(healed.output));
                const nlohmann::json after = testsupport::PrintedSettings(data.path());
                const testsupport::KnownSubmissions answered = testsupport::SubmissionsIn(after);
                if (!answered.settled.count("coin") || answered.settled.at("coin").id != id ||
                    !answered.settled.at("coin").accepted)
                    fail("the resent request " + id + " was not accepted:\n" + Tail(healed.output) + after.dump());
                // Exactly one review of this submission, and what left the balance is its amount.
                o.reviewed = {id};
                std::string error;
                const auto reviews = testsupport::StoredReviews(ReviewDb(), error);
                if (!error.empty()) fail("the review store cannot be read: " + error);
                for (const std::string& why : testsupport::ReviewFaults(reviews, {id})) fail(why);
                int64_t reviewed = -1;
                for (const auto& rv : reviews)
                    if (rv.submissionId == id) reviewed = rv.amountCents;
                const auto left = testsupport::StoredBalanceCents(after, "coin");
                if (!left || reviewed < 0 || left->count() != kBalanceCents - reviewed)
                    fail("the balance " + testsupport::CentsText(left) + " is not " + engine::Cents(kBalanceCents).Text() +
                         " less the reviewed " + engine::Cents(reviewed).Text() + " (booked " +
                         (left && reviewed > 0 && left->count() < kBalanceCents - reviewed ? "more than once" : "not once") +
                         "):\n" + after.dump());
                break;
            }
            case Route::RedeemTime:
            case Route::TimeServer:
            case Route::Log: {
                if (out.find("[Error]") != std::string::npos) fail("an error line on a fault that has a fallback");
                if (said && out.find(said) == std::string::npos)
                    fail(std::string("the failed time answer went unnoticed (no \"") + said + "\")");
                break;
            }
        }
        return o;
    }

private:
    FaultProxy::Codec Codec(bool encrypted) const {
        const std::string key = key_;
        FaultProxy::Codec c;
        c.asRouteExpects = [key, encrypted](const std::string& plain) {
            return encrypted ? engine::WireCodec::Encrypt(plain, key).value_or("") : plain;
        };
        c.withWrongKey = [key](const std::string& body) {
            const std::string plain = engine::WireCodec::Decrypt(body, key).value_or(body);
            return engine::WireCodec::Encrypt(plain, "an0ther-16b-key!").value_or("");
        };
        return c;
    }

    std::string key_;
    testsupport::TempDir db_;
    testsupport::ServerProcess server_;
};

TEST(E2ENetworkFaults, EveryRouteSurvivesEveryFaultWithItsFallback) {
    ASSERT_TRUE(std::filesystem::exists(testsupport::BinDir() + "/puzzle")) << "build the puzzle target first";
    ASSERT_EQ(WireKey().size(), 16u);
    Matrix matrix;
    struct Case {
        const RouteCase* route;
        const FaultName* fault;
    };
    std::vector<Case> cases;
    for (auto& r : kRoutes)
        for (auto& f : kFaults) cases.push_back({&r, &f});
    std::vector<Outcome> outcomes(cases.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < cases.size();) outcomes[i] = matrix.Run(*cases[i].route, *cases[i].fault);
        });
    for (auto& t : workers) t.join();
    size_t failed = 0;
    for (auto& o : outcomes) {
        std::cout << "fault matrix: " << o.label << ": " << (o.failure.empty() ? "ok" : "FAILED") << std::endl;
        if (!o.failure.empty()) {
            ++failed;
            ADD_FAILURE() << o.label << ": " << o.failure;
        }
    }
    std::cout << "fault matrix: " << cases.size() - failed << " of " << cases.size() << " cases hold" << std::endl;

    // The whole review store: one review per submission a case had reviewed, and nothing else.
    std::set<std::string> reviewed;
    for (auto& o : outcomes) reviewed.insert(o.reviewed.begin(), o.reviewed.end());
    std::string error;
    const auto reviews = testsupport::StoredReviews(matrix.ReviewDb(), error);
    EXPECT_EQ(error, "");
    for (const std::string& f : testsupport::ReviewFaults(reviews, reviewed)) ADD_FAILURE() << f;
    EXPECT_EQ(reviews.size(), reviewed.size()) << "reviews on the server beside those of the submission cases";
}

}  // namespace
}  // namespace net_faults
