// The game binary autoplayed on the cash layer against the reference server and killed with
// SIGKILL again and again: on chosen log lines (a collect panel booking, the reward boxes in
// flight) and after random delays, each time restarting from the same data folder. After every
// kill the store opens cleanly and holds everything the player was shown: fixed pieces stay
// fixed, the level and flags never go back, and the cash totals move by exactly what was booked,
// less what a cash-out took (plus, at most, the one reward offered and stored just before the kill
// took its booking line). Every booking line has its own earlier offer, and the server holds
// exactly one review per submission the game sent.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Settings.h"
#include "server/ServerProcess.h"
#include "support/CashProof.h"
#include "support/GameProcess.h"
#include "support/KilledGame.h"

// Its own namespace: unity batches merge the end-to-end sources into one unit.
namespace crash_kill {
namespace {

using nlohmann::json;
using testsupport::KillMoment;
using testsupport::KilledRun;

constexpr unsigned kDefaultSeed = 20261225;
constexpr int kKills = 100;
// Folders played at once: two per core this process may use (from 4 to 8). A game waits on its
// videos and the network now and then; a second one per core keeps the core busy meanwhile.
int Folders() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
    return std::clamp(2 * cores, 4, 8);
}
constexpr long kFreshFixed = 20;  // pieces a fresh board starts with in place
const char* const kCurrencies[] = {"coin", "Amazon"};

unsigned Seed() {
    if (const char* s = std::getenv("PUZZLE_STRESS_SEED")) return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return kDefaultSeed;
}

// A line aimed at is waited for this long at most: a loaded machine slows the videos and the
// network the autoplay waits on, and the kill should still meet its line.
constexpr double kLineCap = 90;

// The moments a kill is aimed at: the kinds a crash in play is likely to meet.
KillMoment PickMoment(std::mt19937& rng) {
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    switch (uniform(0, 5)) {
        // Any moment of a run, from the boot on: counted in the game's own log lines, so the
        // moment does not depend on how fast the machine is.
        case 0: return {"\n", uniform(3, 250), kLineCap};
        case 1: return {"autoplay: press collect", uniform(1, 2), kLineCap};  // a collect panel books
        case 2: return {"KovPPAds: booked ", uniform(1, 3), kLineCap};        // right after a booking
        case 3: return {"autoplay: press reward box ", uniform(1, 9), kLineCap};  // boxes about to fly
        case 4: return {"", 1, std::uniform_real_distribution<double>(0.2, 2.0)(rng)};  // a random delay
        default: return {"(nopop)", uniform(1, 6), kLineCap};                 // box rewards in flight
    }
}

int IntOf(const json& s, const std::string& key) {
    return s.contains(key) && s[key].is_number_integer() ? s[key].get<int>() : 0;
}
std::string TextOf(const json& s, const std::string& key) {
    return s.contains(key) && s[key].is_string() ? s[key].get<std::string>() : "";
}

struct Tally {
    int kills = 0, onLines = 0, restarts = 0, lost = 0, corrupted = 0, bookings = 0, cashOuts = 0, pendingAtKill = 0;
    std::vector<std::string> faults;
};

// Each folder starts with a balance above the first item, as earlier play leaves it: its first
// start offers the cash-out, so the kills also meet a request on its way and its booking.
void SeedBalance(const std::string& dir) {
    engine::Settings::Open(dir);
    engine::Settings::SetFloat("KOV_cash_amount_coin", 31.25f);
    engine::Settings::SetString("KOVX_cash_amount_coin", "31.25");
    engine::Settings::SetString("KOV_all_keys", "KOV_cash_amount_coin#3,");
    engine::Settings::Close();
}

class Folder {
public:
    // Made one after another: one store is open per process at a time.
    Folder(std::string url, std::string db, unsigned seed) : url_(std::move(url)), db_(std::move(db)), rng_(seed) {
        SeedBalance(dir_.path());
        const json s = testsupport::PrintedSettings(dir_.path());
        for (const char* c : kCurrencies)
            if (auto b = testsupport::StoredBalance(s, c)) totals_[c] = b->amount;
    }

    void Run(int kills, Tally& t) {
        for (int k = 0; k < kills; ++k) {
            const KillMoment at = PickMoment(rng_);
            const KilledRun run = testsupport::RunGameKilledAt(
                {"--data-dir", dir_.path(), "--headless", "--fixed-dt", "0.0166667", "--server", url_, "--autoplay",
                 "--wall-limit", std::to_string(kLineCap + 60)},
                at);
            if (k > 0) ++t.restarts;
            const std::string where = "kill " + std::to_string(k) + " at \"" + (at.line == "\n" ? "any line" : at.line) + "\" x" +
                                      std::to_string(at.count) + " / " + std::to_string(at.seconds) + " s";
            if (!run.killed) {
                Fault(t, where + ": the game ended by itself", run.run.output);
                return;
            }
            ++t.kills;
            if (run.onLine) ++t.onLines;
            if (k > 0 && run.run.has("has no progress yet")) Fault(t, where + ": a board lost its progress", run.run.output);
            Check(run.run.output, where, t);
        }
        // The last restart: the game boots on what the last kill left and plays on.
        const auto last = testsupport::RunGameUntil(
            {"--data-dir", dir_.path(), "--headless", "--fixed-dt", "0.0166667", "--server", url_},
            {{"[Scene] GameLoader : StartScene"}});
        ++t.restarts;
        if (!last.exitedWith(0) || last.has("[Error]")) Fault(t, "the restart after the last kill failed", last.output);
    }

private:
    void Fault(Tally& t, const std::string& what, const std::string& output) {
        const size_t from = output.size() > 3000 ? output.size() - 3000 : 0;
        t.faults.push_back(dir_.path() + ": " + what + "\n" + output.substr(from));
    }

    void Check(const std::string& out, const std::string& where, Tally& t) {
        testsupport::GameRun print;
        const json s = testsupport::PrintedSettings(dir_.path(), &print);
        if (!print.exitedWith(0) || s.is_discarded() || !s.is_object() || print.has("[Error]") ||
            print.has("moved aside") || print.has("ignored")) {
            ++t.corrupted;
            Fault(t, where + ": the store does not open cleanly", print.output);
            return;
        }

        // Cash: every booking line took its own earlier offer, the totals moved by what was booked
        // less what a cash-out took, and the server holds one review per submission.
        const testsupport::BookingProof proof = testsupport::MatchBookings(out);
        for (const std::string& f : proof.faults) Fault(t, where + ": " + f, out);
        std::string error;
        const std::vector<testsupport::StoredReview> reviews = testsupport::StoredReviews(db_, error);
        if (!error.empty()) Fault(t, where + ": the review store cannot be read: " + error, out);
        const testsupport::KnownSubmissions known = testsupport::SubmissionsIn(s);
        testsupport::AmountsByCurrency cashedOut;
        for (const auto& [currency, settled] : known.settled) {
            if (settled.id == settled_[currency]) continue;
            settled_[currency] = settled.id;
            (settled.accepted ? accepted_ : refused_).insert(settled.id);
            pending_.erase(settled.id);
            if (!settled.accepted) continue;
            // The store booked it with the answer: what left the balance is what the server holds.
            for (const auto& r : reviews)
                if (r.submissionId == settled.id) cashedOut[currency] += static_cast<double>(r.amountCents) / 100.0;
            ++t.cashOuts;
        }
        for (const auto& [currency, id] : known.pending) pending_.insert(id);
        if (!known.pending.empty()) ++t.pendingAtKill;
        std::set<std::string> maybe = pending_;
        maybe.insert(refused_.begin(), refused_.end());
        for (const std::string& f : testsupport::ReviewFaults(reviews, accepted_, maybe)) Fault(t, where + ": " + f, out);

        std::map<std::string, testsupport::StoredMoney> after;
        for (const char* c : kCurrencies) {
            const auto total = testsupport::StoredBalance(s, c);
            if (!total) {
                Fault(t, where + ": the " + std::string(c) + " total cannot be read", out);
                continue;
            }
            if (total->amount < totals_[c] + (proof.booked.count(c) ? proof.booked.at(c) : 0.0) -
                                    (cashedOut.count(c) ? cashedOut.at(c) : 0.0) - 0.005)
                ++t.lost;
            after[c] = *total;
        }
        for (const std::string& f : testsupport::TotalsFaults(totals_, after, proof, cashedOut, true))
            Fault(t, where + ": " + f, out);
        for (const auto& [c, total] : after) totals_[c] = total.amount;
        t.bookings += proof.bookings;

        // Pieces: a fixed piece stays fixed unless its picture was finished and started over.
        const int level = IntOf(s, "curLevel");
        const bool finished = out.find("autoplay: picture done in") != std::string::npos;
        for (auto& [key, before] : images_) {
            const std::string now = TextOf(s, key);
            if (before.size() != 42) continue;
            int lostHere = 0;
            for (size_t i = 0; i < 42; ++i)
                if (before[i] == '1' && (now.size() != 42 || now[i] != '1')) ++lostHere;
            // Finishing a picture marks it 100 % and deals its board afresh (the log line of the
            // finish comes later, after the win panel).
            const std::string number = key.substr(5);
            const bool fresh = now.size() == 42 && std::count(now.begin(), now.end(), '1') <= kFreshFixed;
            const bool startedOver = fresh && (IntOf(s, "Max" + number) == 100 || (finished && level > level_));
            if (lostHere > 0 && !startedOver) {
                t.lost += lostHere;
                Fault(t, where + ": " + key + " lost fixed pieces: " + before + " -> " + now, out);
            }
        }
        images_.clear();
        for (auto& [key, value] : s.items())
            if (key.rfind("image", 0) == 0 && value.is_string() && value.get<std::string>().size() == 42)
                images_[key] = value.get<std::string>();

        // Level and flags never go back; energy and hints stay in range.
        if (level < level_) Fault(t, where + ": curLevel went back", out);
        level_ = level;
        for (const char* flag : {"IsFirst", "IsSecond"}) {
            if (IntOf(s, flag) < flags_[flag]) Fault(t, where + ": " + flag + " went back", out);
            flags_[flag] = IntOf(s, flag);
        }
        if (IntOf(s, "CurPow") < 0 || IntOf(s, "tipCount") < 0) Fault(t, where + ": energy or hints below zero", out);

        // The key registry: readable entries, each once, every stored cash-layer key in it, and
        // nothing it held before is gone.
        std::set<std::string> registry;
        std::stringstream entries(TextOf(s, "KOV_all_keys"));
        for (std::string e; std::getline(entries, e, ',');) {
            if (e.empty()) continue;
            const size_t hash = e.find('#');
            if (hash == std::string::npos || hash == 0 || e.substr(hash + 1).find_first_not_of("123") != std::string::npos ||
                !registry.insert(e.substr(0, hash)).second)
                Fault(t, where + ": key registry entry \"" + e + "\" is unreadable or twice", out);
        }
        for (auto& [key, value] : s.items())
            if (key.rfind("KOV_", 0) == 0 && key != "KOV_all_keys" && !registry.count(key))
                Fault(t, where + ": " + key + " is stored but not in the key registry", out);
        for (auto& key : registry_)
            if (!registry.count(key)) Fault(t, where + ": " + key + " left the key registry", out);
        registry_ = std::move(registry);
    }

    std::string url_, db_;  // the server and its review store
    std::mt19937 rng_;
    testsupport::TempDir dir_;
    testsupport::AmountsByCurrency totals_;
    std::map<std::string, std::string> settled_;  // currency -> the last answered submission seen
    std::set<std::string> accepted_, refused_, pending_;
    std::map<std::string, std::string> images_;
    std::map<std::string, int> flags_;
    std::set<std::string> registry_;
    int level_ = 0;
};

TEST(E2EStress, AHundredKillsWithTheCashLayerOpenLoseNothing) {
    ASSERT_TRUE(std::filesystem::exists(testsupport::BinDir() + "/puzzle")) << "build the puzzle target first";
    const unsigned seed = Seed();
    const int kFolders = Folders();
    std::cout << "stress: seed " << seed << " (PUZZLE_STRESS_SEED to change), " << kKills << " kills over " << kFolders
              << " data folders" << std::endl;
    testsupport::TempDir db;
    // The low-target economy: the folders reach the first item, so kills also meet cash-outs.
    testsupport::ServerProcess server(
        {"--db", db / "server.sqlite3", "--economy", testsupport::SourceDir() + "/server/economy-low-target.json"});

    std::vector<std::unique_ptr<Folder>> folders;
    std::vector<Tally> tallies(static_cast<size_t>(kFolders));
    std::vector<std::thread> threads;
    for (int f = 0; f < kFolders; ++f) folders.push_back(std::make_unique<Folder>(server.url(), db / "server.sqlite3", seed + static_cast<unsigned>(f)));
    for (int f = 0; f < kFolders; ++f) {
        const int kills = kKills / kFolders + (f < kKills % kFolders ? 1 : 0);
        threads.emplace_back([&folders, &tallies, f, kills] { folders[static_cast<size_t>(f)]->Run(kills, tallies[static_cast<size_t>(f)]); });
    }
    for (auto& th : threads) th.join();

    Tally all;
    for (auto& t : tallies) {
        all.kills += t.kills;
        all.onLines += t.onLines;
        all.restarts += t.restarts;
        all.lost += t.lost;
        all.corrupted += t.corrupted;
        all.bookings += t.bookings;
        all.cashOuts += t.cashOuts;
        all.pendingAtKill += t.pendingAtKill;
        all.faults.insert(all.faults.end(), t.faults.begin(), t.faults.end());
    }
    std::cout << "stress: kills " << all.kills << " (" << all.onLines << " on a log line), restarts " << all.restarts
              << ", bookings " << all.bookings << ", cash-outs booked " << all.cashOuts << " (" << all.pendingAtKill << " kills left one pending), lost items " << all.lost << ", corrupted stores " << all.corrupted << ", faults "
              << all.faults.size() << std::endl;
    for (auto& f : all.faults) std::cout << "stress fault: " << f.substr(0, f.find('\n')) << std::endl;
    for (size_t i = 0; i < all.faults.size() && i < 5; ++i) ADD_FAILURE() << all.faults[i];
    EXPECT_EQ(all.kills, kKills);
    EXPECT_EQ(all.restarts, kKills);
    EXPECT_EQ(all.lost, 0);
    EXPECT_EQ(all.corrupted, 0);
    EXPECT_TRUE(all.faults.empty());
    EXPECT_GT(all.onLines, kKills / 2) << "the chosen moments were reached";
}

}  // namespace
}  // namespace crash_kill
