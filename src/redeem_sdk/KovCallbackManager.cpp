/*
 * Carries a cash-out from the request to the server's verdict, with one pending and one settled
 * record per currency in the settings. SendReviewByItem checks the balance, stores the pending
 * record and posts it; ApplyAnswer then books the acceptance, settles the refusal or leaves the
 * record for ResendPending, which Tick drives. The balance drops only in Book, once the server has
 * accepted, and ApplyVerdict may credit it again after a rejection. Changes that belong together
 * run in one settings transaction, and callbacks report an outcome only after it was stored.
 * Amounts are compared and stored as whole cents.
 */
#include "redeem_sdk/KovCallbackManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Privacy.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/core/UtcDateTime.h"
#include "platform/net/Cents.h"
#include "platform/net/JsonText.h"
#include "platform/net/NumberText.h"
#include "platform/net/WireCodec.h"
#include "redeem_sdk/KovAchievementManager.h"
#include "redeem_sdk/KovBase.h"
#include "redeem_sdk/KovSdk.h"
#include "redeem_sdk/KovStore.h"

namespace KovNS {

// Seconds that Tick has to add up before the next round of resending.
double KovCallbackManager::resendSeconds = 60;

namespace {

using OJson = nlohmann::ordered_json;

// Longest answer text, in bytes, that Clip lets into the log uncut.
constexpr size_t kLogLimit = 2000;
// AllPending reads what follows the prefix as the currency: "KOVP_pending_coin" gives "coin".
constexpr const char* kPendingPrefix = "KOVP_pending_";
constexpr const char* kSettledPrefix = "KOVP_settled_";
// What the cash screens of earlier builds kept beside these records for the "coin" cash-out: its
// amount ("f2" text, empty when none), the review's start (date-time text) and the submission id
// of a request left on its way.
constexpr const char* kOldAmountKey = "CashOutMoneyKey";
constexpr const char* kOldStartKey = "startReviewDateKey";
constexpr const char* kOldOnItsWayKey = "CashOutOnItsWayKey";
constexpr const char* kOldCurrency = "coin";
// A review id is kept in a comma-separated list and shown on screen: the server's own form only.
constexpr size_t kReviewIdLimit = 64;
// Acceptance times are seconds since 1970 within the calendar (up to 9999-12-31T23:59:59Z), so
// their milliseconds and ticks fit an int64.
constexpr int64_t kLatestAcceptance = 253402300799;

// Admits 1 to 64 ASCII letters, digits, '_' and '-'. As no id can hold a comma, HasReviewId can
// split the stored list on commas and find each id whole. The explicit ranges keep the test
// independent of the locale.
bool WellFormedReviewId(const std::string& id) {
    if (id.empty() || id.size() > kReviewIdLimit) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

bool AcceptanceTimeInRange(int64_t seconds) { return seconds >= 0 && seconds <= kLatestAcceptance; }

// Text keeps a count exact whatever number type a JSON reader uses; StoredCents reads it back.
std::string CentsCount(engine::Cents c) { return std::to_string(c.count()); }

// Replaces the whole record under the currency's key, so a caller that changes one field passes a
// full copy read by GetSettled. The verdict's details are written only with a verdict, the amount
// only when known and "seenOpen" only when true; GetSettled keeps its defaults for what is absent.
void StoreSettled(const std::string& currency, const SettledCashOut& o) {
    OJson j = OJson::object();
    j["submissionId"] = o.submissionId;
    j["accepted"] = o.accepted;
    j["reviewId"] = o.reviewId;
    j["timestamp"] = o.timestamp;
    // The limit counts bytes and includes the fixed text that ApplyAnswer puts before the server's
    // message.
    j["message"] = o.message.substr(0, 200);
    j["itemName"] = o.itemName;
    if (o.amount) j["cents"] = CentsCount(*o.amount);
    j["account"] = o.account;
    j["verdict"] = VerdictName(o.verdict);
    if (o.verdict != Verdict::None) {
        j["reason"] = o.reason.substr(0, 200);
        j["returnedCents"] = CentsCount(o.returned);
        j["forfeitedCents"] = CentsCount(o.forfeited);
        j["decidedAt"] = o.decidedAt;
    }
    if (o.seenOpen) j["seenOpen"] = true;
    engine::Settings::SetString(KovCallbackManager::SettledKey(currency), engine::JsonText::Write(j));
}

// Whole cents stored as integer text ("2500"); none when absent or not such a text.
std::optional<engine::Cents> StoredCents(const OJson& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return engine::Cents::ParseCount(it->get_ref<const std::string&>());
}

// The comparison follows the stored signedness: a value above the int64_t maximum, read as signed,
// would wrap instead of being compared at its true size. A fraction such as 1.5 fails at once.
bool TimeInRange(const OJson& t) {
    return t.is_number_integer() && (t.is_number_unsigned() ? t.get<uint64_t>() <= static_cast<uint64_t>(kLatestAcceptance)
                                                            : AcceptanceTimeInRange(t.get<int64_t>()));
}

// "alice@example.com" -> "a***@e***.com" (the form the server answers with); not a mail: "a***".
std::string MaskAccount(const std::string& account) {
    auto part = [](const std::string& s) { return s.empty() ? std::string("***") : s.substr(0, 1) + "***"; };
    const size_t at = account.find('@');
    if (at == std::string::npos) return account.empty() ? std::string() : part(account);
    const std::string domain = account.substr(at + 1);
    const size_t dot = domain.rfind('.');
    // A domain without a dot, or with its only dot in front, has no ending to keep and is masked
    // whole: "bob@local" gives "b***@l***".
    if (dot == std::string::npos || dot == 0) return part(account.substr(0, at)) + "@" + part(domain);
    return part(account.substr(0, at)) + "@" + part(domain.substr(0, dot)) + domain.substr(dot);
}

std::string Clip(const std::string& s) { return s.size() <= kLogLimit ? s : s.substr(0, kLogLimit) + "..."; }

// Holds the finished request body, so a resend repeats the same JSON even when the balance or the
// achievements have changed since.
std::string RecordText(const PendingCashOut& p) {
    OJson j = OJson::object();
    j["submissionId"] = p.submissionId;
    j["currency"] = p.currency;
    j["itemName"] = p.itemName;
    j["cents"] = CentsCount(p.amount);
    j["createdAt"] = p.createdAt;
    j["body"] = p.body;
    j["account"] = p.account;
    return engine::JsonText::Write(j);
}

// Reads a pending record in its current form ("cents") or the form earlier builds wrote (a float
// "value" beside the exact amount as decimal text, "exactValue").
std::optional<PendingCashOut> ParseRecord(const std::string& text) {
    OJson j;
    if (!engine::JsonText::Read(text, j) || !j.is_object()) return std::nullopt;
    auto str = [&](const char* k, std::string& out) {
        auto it = j.find(k);
        if (it == j.end() || !it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    PendingCashOut p;
    // These fields are needed to send the request again and to book its answer; with an empty body
    // there would be nothing to send.
    if (!str("submissionId", p.submissionId) || !str("currency", p.currency) || !str("itemName", p.itemName) ||
        !str("body", p.body) || p.body.empty())
        return std::nullopt;
    // The result is ignored on purpose: a record without an account is still valid and keeps the
    // empty text.
    str("account", p.account);
    auto at = j.find("createdAt");
    if (at == j.end() || !at->is_number_integer()) return std::nullopt;
    // The mere presence of "cents" decides the form. A bad value there rejects the record and does
    // not fall back to the older fields.
    if (j.contains("cents")) {
        auto c = StoredCents(j, "cents");
        if (!c || c->count() < 0) return std::nullopt;
        p.amount = *c;
    } else {
        std::string exact;
        if (!str("exactValue", exact)) return std::nullopt;
        auto v = j.find("value");
        // The decimal text supplies the amount; the float in "value" only has to be plausible.
        auto e = engine::ParseDoubleText(exact);
        if (v == j.end() || !v->is_number() || !e) return std::nullopt;
        // An amount is a float that is not negative: anything else was never written by us, and a
        // double beyond the float range does not even convert.
        const double value = v->get<double>();
        // The range is tested in negated form so that NaN, for which both comparisons are false,
        // is turned away too.
        if (!(value >= 0 && value <= std::numeric_limits<float>::max()) || *e < 0) return std::nullopt;
        // Whole cents, also for a record stored before amounts were formed in cents.
        auto c = engine::Cents::FromAmount(*e);
        if (!c) return std::nullopt;
        p.amount = *c;
    }
    p.createdAt = at->get<int64_t>();
    return p;
}

// Compares whole entries between commas, where a plain substring search would find "r1" in "r12".
// For the list "r1,r12" and the id "r12", the first entry (0 to 2) differs and the second (3 to 6)
// matches. An empty list takes one pass over an empty entry and gives false.
bool HasReviewId(const std::string& ids, const std::string& id) {
    size_t start = 0;
    while (start <= ids.size()) {
        size_t comma = ids.find(',', start);
        if (comma == std::string::npos) comma = ids.size();
        if (ids.compare(start, comma - start, id) == 0 && comma - start == id.size()) return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

// These words are also the stored form that GetSettled compares with, so changing one makes
// existing records lose their verdict on reading. Without a default case, a compiler can warn
// about an enumerator that is not handled.
const char* VerdictName(Verdict v) {
    switch (v) {
        case Verdict::Approved: return "approved";
        case Verdict::Rejected: return "rejected";
        case Verdict::None: break;
    }
    return "none";
}

void KovCallbackManager::CollectCash(const CanShowResult& result) {
    if (!kovSdk || !kovSdk->achievementManager) return;
    kovSdk->achievementManager->AddCash(result);
    // Saved at once, so the added cash does not depend on a later save.
    kovSdk->achievementManager->Save();
}

// Forms an item from the full balance and sends it down the normal path, so the same checks apply.
// Without an achievement manager the balance counts as zero there and the request is refused.
void KovCallbackManager::SendReviewWithAllAmount(const std::string& email, const std::string& account,
                                                 const std::string& currency, ReviewSuccessDelegate success,
                                                 ReviewFailDelegate fail) {
    KovItem item;
    item.currency = currency;
    item.name = "AllAmount";
    if (kovSdk && kovSdk->achievementManager) {
        // The whole balance as it leaves.
        item.price = kovSdk->achievementManager->GetCashCents(item.currency);
    }
    SendReviewByItem(email, account, item, std::move(success), std::move(fail));
}

std::string KovCallbackManager::BuildReviewJson(const std::string& email, const std::string& account,
                                                const KovItem& item, const std::string& submissionId) const {
    // Without the SDK object the total is zero, the achievements are empty and the game's fields
    // come from a default InitInfo.
    KovAchievementManager* am = kovSdk ? kovSdk->achievementManager.get() : nullptr;
    // The total now and the item's amount, both in the whole cents the server keeps.
    const double amountNow = am ? am->GetCashCents(item.currency).ToAmount() : 0.0;
    const double itemAmount = item.price.ToAmount();
    OJson achievement = OJson::object();
    if (am)
        for (auto& [k, v] : am->GetAllAchievement()) achievement[k] = v;
    // The conditional yields a temporary in both cases; binding it to a const reference keeps it
    // alive until the function ends.
    const InitInfo& info = kovSdk ? kovSdk->initInfo : InitInfo{};

    OJson req = OJson::object();
    req["gameId"] = info.gameId;
    req["packageName"] = engine::Application::identifier();
    req["system"] = "android";
    req["deviceId"] = info.deviceId;
    // The value goes out only while PersonalisedAds() holds; otherwise the key stays, with an
    // empty text.
    req["idfa"] = engine::Privacy::PersonalisedAds() ? info.idfa : std::string();
    OJson cash = OJson::object();
    cash["amount"] = amountNow;
    cash["paypalAccount"] = account;
    cash["email"] = email;
    cash["itemName"] = item.name;
    cash["itemValue"] = itemAmount;
    cash["itemCurrency"] = item.currency;
    req["cashInfo"] = std::move(cash);
    req["achievement"] = std::move(achievement);
    // Keys the review on the server: every resend of this request carries the same id.
    req["submissionId"] = submissionId;
    return engine::JsonText::Write(req);
}

// Every refusal runs `fail` before the method returns and sends nothing; once the record is
// stored, the callbacks wait for the answer. The balance is only read here, and Book takes the
// amount when the server accepts.
void KovCallbackManager::SendReviewByItem(const std::string& email, const std::string& account, const KovItem& item,
                                          ReviewSuccessDelegate success, ReviewFailDelegate fail) {
    // Copied and not moved, because refuse() still needs `fail` and the originals go into the
    // request at the end.
    reviewSuccess = success;
    reviewFail = fail;
    reviewItem = item;
    auto refuse = [&](long code, const std::string& why) {
        engine::Log::Warning("kov: cash-out of " + item.currency + " not sent: " + why);
        if (fail) fail(code, why);
    };
    // The pending request may already have reached the server, so a second one could cash out the
    // same balance twice.
    if (GetPending(item.currency)) return refuse(REVIEW_PENDING, "a cash-out of " + item.currency + " is pending");
    const engine::Cents cents = item.price;
    // Needed beside the balance check, which would let a price of zero through: a balance of 0 is
    // not less than 0.
    if (cents <= engine::Cents() || !cents.InRange()) return refuse(REVIEW_NOT_ENOUGH, "nothing to cash out");
    const engine::Cents balance =
        kovSdk && kovSdk->achievementManager ? kovSdk->achievementManager->GetCashCents(item.currency) : engine::Cents();
    // Balance minus what is still pending: at most one request per currency, so nothing here.
    if (balance < cents) return refuse(REVIEW_NOT_ENOUGH, "the balance does not cover the item");
    // One review per currency at a time: the next cash-out starts once the verdict is in.
    if (auto open = GetSettled(item.currency); open && open->InReview())
        return refuse(REVIEW_OPEN, "the cash-out " + open->reviewId + " of " + item.currency + " is under review");
    // The id ties the answer and the later verdict to this one request, so each cash-out needs a
    // fresh one.
    auto id = engine::WireCodec::RandomHex(16);
    if (!id) return refuse(REVIEW_NOT_STORED, "no random source for a submission id");

    PendingCashOut p;
    p.submissionId = *id;
    p.currency = item.currency;
    p.itemName = item.name;
    p.amount = cents;
    p.createdAt = engine::Clock::UnixSeconds();
    // Book and a refusal copy this masked form into the settled record.
    p.account = MaskAccount(account);
    p.body = BuildReviewJson(email, account, item, p.submissionId);
    // Stored before it leaves: an answer lost or a process killed after this still finds it.
    std::string record = RecordText(p);
    // If the store fails the request is refused before it leaves, since an answer could not be
    // matched to a record after a restart.
    if (!engine::Settings::Transaction([&] {
            engine::Settings::SetString(PendingKey(p.currency), record);
            return true;
        }))
        return refuse(REVIEW_NOT_STORED, "the request could not be stored");
    KovBase::Log(KovSdk::CASH_URL() + " : " + KovBase::MaskForLog(p.body));
    // Both lambdas in Send share this one object, so the callbacks are not copied for each of
    // them.
    Send(p, std::make_shared<Callbacks>(Callbacks{std::move(success), std::move(fail)}));
}

// Gives the record only if it can be read and names the currency asked for. Otherwise the text is
// moved to another key, so this read can write to the settings, and the currency is free for a new
// request afterwards.
std::optional<PendingCashOut> KovCallbackManager::GetPending(const std::string& currency) {
    std::string key = PendingKey(currency);
    if (!engine::Settings::HasKey(key)) return std::nullopt;
    std::string text = engine::Settings::GetString(key, "");
    auto p = ParseRecord(text);
    if (p && p->currency == currency) return p;
    // Kept for whoever looks into it, out of the way of new requests.
    std::string aside = "KOVP_unreadable_" + currency + "_" + std::to_string(engine::Clock::UnixSeconds());
    engine::Log::Error("kov: pending cash-out of " + currency + " cannot be read; moved to " + aside);
    // Copy and delete go together: a delete alone would lose the text, and a copy alone would make
    // the next read set it aside again.
    engine::Settings::Transaction([&] {
        engine::Settings::SetString(aside, text);
        engine::Settings::DeleteKey(key);
        return true;
    });
    return std::nullopt;
}

std::vector<PendingCashOut> KovCallbackManager::AllPending() {
    std::vector<PendingCashOut> out;
    const std::string prefix = kPendingPrefix;
    for (const auto& e : engine::Settings::All()) {
        if (e.key.compare(0, prefix.size(), prefix) != 0) continue;
        // Reading through GetPending moves unreadable records aside here too and leaves them out
        // of the result.
        if (auto p = GetPending(e.key.substr(prefix.size()))) out.push_back(std::move(*p));
    }
    return out;
}

void KovCallbackManager::ResendPending() {
    for (const PendingCashOut& p : AllPending()) {
        // A request still waiting for its answer is skipped; it would otherwise be on its way
        // twice.
        if (inFlight_.count(p.currency)) continue;
        engine::Log::Info("kov: sending the unanswered cash-out " + p.submissionId + " of " + p.currency + " again");
        // Empty callbacks: the request may stem from an earlier run, so the outcome of a resend
        // shows only in the records, the balance and the log.
        Send(p, std::make_shared<Callbacks>());
    }
}

// Adds up the time and resends once it reaches resendSeconds. With 60 and ticks of 25 the third
// tick fires at 75, and the 15 left over are dropped by the reset to 0.
void KovCallbackManager::Tick(double seconds) {
    sinceResend_ += seconds;
    if (sinceResend_ < resendSeconds) return;
    sinceResend_ = 0;
    ResendPending();
}

// Marks the currency as in flight until one of the two lambdas clears it. Both hold their own copy
// of the record, because `p` may be an element of the list in ResendPending, which is gone when
// the answer comes.
void KovCallbackManager::Send(const PendingCashOut& p, std::shared_ptr<Callbacks> cb) {
    inFlight_.insert(p.currency);
    // Owned by the SDK object: once it is gone the answer is dropped and the record stays.
    KovBase::HttpPostJson(
        kovSdk, KovSdk::CASH_URL(), p.body, KovSdk::AES_SECRET(),
        [this, p, cb](const std::optional<std::string>& text) {
            // Cleared before the answer is applied, so a request started from a callback sets its
            // own mark and does not lose it here.
            inFlight_.erase(p.currency);
            ApplyAnswer(p, text, *cb);
        },
        [this, p, cb](long code, const std::string& msg) {
            // A failed transfer does not tell whether the request arrived, so the outcome is
            // unknown and not a refusal.
            inFlight_.erase(p.currency);
            Unknown(p, "HTTP " + std::to_string(code) + " " + msg, *cb);
        });
}

// Leaves the pending record untouched, which is what lets ResendPending pick it up again.
// REVIEW_UNKNOWN tells the caller that the cash-out is still running, whereas REVIEW_REFUSED from
// ApplyAnswer ends it.
void KovCallbackManager::Unknown(const PendingCashOut& p, const std::string& why, const Callbacks& cb) {
    engine::Log::Warning("kov: cash-out " + p.submissionId + " of " + p.currency + " has no definite answer (" + why +
                         "); it stays pending and is sent again");
    if (cb.fail) cb.fail(REVIEW_UNKNOWN, "cash-out outcome unknown, it will be sent again: " + why);
}

// Missing fields keep their defaults, but unreadable JSON, an integer time out of range or an
// empty submission id gives none for the whole record. Unlike GetPending, it leaves the stored
// text as it is.
std::optional<SettledCashOut> KovCallbackManager::GetSettled(const std::string& currency) {
    const std::string text = engine::Settings::GetString(SettledKey(currency), "");
    if (text.empty()) return std::nullopt;
    OJson j;
    if (!engine::JsonText::Read(text, j) || !j.is_object()) return std::nullopt;
    SettledCashOut o;
    auto str = [&](const char* k, std::string& out) {
        auto it = j.find(k);
        if (it != j.end() && it->is_string()) out = it->get<std::string>();
    };
    str("submissionId", o.submissionId);
    str("reviewId", o.reviewId);
    str("message", o.message);
    str("itemName", o.itemName);
    str("account", o.account);
    if (auto a = j.find("accepted"); a != j.end() && a->is_boolean()) o.accepted = a->get<bool>();
    if (auto t = j.find("timestamp"); t != j.end() && t->is_number_integer()) {
        if (!TimeInRange(*t)) {
            engine::Log::Warning("kov: the last answer of " + currency + " has a time out of range; it cannot be read");
            return std::nullopt;
        }
        o.timestamp = t->get<int64_t>();
    }
    // ApplyVerdict matches by submission id, so a record without one could not be settled.
    if (o.submissionId.empty()) return std::nullopt;
    // Records kept before amounts and verdicts were: no amount, no verdict yet.
    if (auto c = StoredCents(j, "cents"); c && c->count() >= 0) o.amount = *c;
    if (auto s = j.find("seenOpen"); s != j.end() && s->is_boolean()) o.seenOpen = s->get<bool>();
    std::string verdict;
    str("verdict", verdict);
    // Reason, amounts and decision time belong to a verdict and are read only with one.
    if (verdict == "approved" || verdict == "rejected") {
        o.verdict = verdict == "approved" ? Verdict::Approved : Verdict::Rejected;
        str("reason", o.reason);
        // An absent or unreadable count reads as zero.
        o.returned = StoredCents(j, "returnedCents").value_or(engine::Cents());
        o.forfeited = StoredCents(j, "forfeitedCents").value_or(engine::Cents());
        if (auto d = j.find("decidedAt"); d != j.end() && TimeInRange(*d)) o.decidedAt = d->get<int64_t>();
    } else if (!verdict.empty() && verdict != "none") {
        engine::Log::Warning("kov: the last cash-out of " + currency + " has an unknown verdict; read as none");
    }
    return o;
}

// Takes the amount off the balance, lists the review id, deletes the pending record and stores the
// accepted one in a single transaction. Done apart, a crash in between could leave the balance
// reduced with the request still pending. Returns an empty text on success and otherwise the
// reason, which ApplyAnswer passes to Unknown.
std::string KovCallbackManager::Book(const PendingCashOut& p, const std::string& reviewId, int64_t timestamp) {
    KovAchievementManager* am = kovSdk ? kovSdk->achievementManager.get() : nullptr;
    bool reused = false;
    const bool stored = engine::Settings::Transaction([&] {
        std::string ids = KovStore::GetString(KovAchievementManager::REVIEW_ID, "");
        // Another request's review (or this one's, booked already): nothing of this one is known.
        if (HasReviewId(ids, reviewId)) {
            // The flag is needed beside the result, because false also stands for a failed store
            // and the two give different reasons.
            reused = true;
            return false;
        }
        if (am) {
            const engine::Cents cents = p.amount;
            const engine::Cents balance = am->GetCashCents(p.currency);
            // The balance may have changed since the request was made. The server's acceptance
            // stands either way, so the record is still stored, but the balance is never pushed
            // below zero: with 1000 cents left and 2500 accepted, it stays at 1000.
            if (balance >= cents) {
                am->SubCash(p.currency, cents);
            } else {
                engine::Log::Error("kov: review " + reviewId + " of " + cents.Text() + " " + p.currency +
                                   " exceeds the balance " + balance.Text() + "; nothing taken");
            }
            am->SaveReviewID(reviewId);
        }
        // This only reports: there is one settled record per currency, and the new acceptance
        // takes its place below.
        if (auto before = GetSettled(p.currency); before && before->InReview() && before->submissionId != p.submissionId)
            engine::Log::Error("kov: review " + reviewId + " of " + p.currency + " replaces the review " +
                               before->reviewId + " still without a verdict");
        engine::Settings::DeleteKey(PendingKey(p.currency));
        SettledCashOut settled;
        settled.submissionId = p.submissionId;
        settled.accepted = true;
        settled.reviewId = reviewId;
        settled.timestamp = timestamp;
        settled.itemName = p.itemName;
        settled.amount = p.amount;
        settled.account = p.account;
        StoreSettled(p.currency, settled);
        return true;
    });
    if (reused) return "review " + reviewId + " was booked before";
    return stored ? std::string() : std::string("the acceptance could not be stored");
}

// Sorts an answer into accepted, refused or unknown and changes nothing itself. Doubt means
// unknown, as that keeps the request alive; a wrong acceptance would take cash, and a wrong
// refusal would drop a request the server may hold. Each type is tested before the value is read,
// since the JSON library throws on a mismatch.
ReviewAnswer KovCallbackManager::ReadAnswer(const PendingCashOut& p, const std::optional<std::string>& text) {
    auto unknown = [](std::string why) { return ReviewAnswer{ReviewAnswer::Kind::Unknown, "", 0, std::move(why)}; };
    if (!text) return unknown("answer cannot be decrypted");
    OJson doc;
    if (!engine::JsonText::Read(*text, doc) || !doc.is_object()) return unknown("answer is not a JSON object");
    auto ok = doc.find("isSuccess");
    if (ok == doc.end() || !ok->is_boolean()) return unknown("answer has no boolean isSuccess");
    if (ok->get<bool>()) {
        auto data = doc.find("data");
        if (data == doc.end() || !data->is_object()) return unknown("answer has no data");
        auto id = data->find("reviewId");
        auto ts = data->find("timestamp");
        if (id == data->end() || !id->is_string() || id->get_ref<const std::string&>().empty())
            return unknown("answer has no reviewId");
        if (!WellFormedReviewId(id->get_ref<const std::string&>()))
            return unknown("answer has a malformed reviewId (" + std::to_string(id->get_ref<const std::string&>().size()) +
                           " characters, letters, digits, '-' and '_' only, at most 64)");
        if (ts == data->end() || !ts->is_number_integer()) return unknown("answer has no integer timestamp");
        // Signed and unsigned values are compared apart, as in TimeInRange; a negative time such
        // as -1 fails in the signed branch.
        if (ts->is_number_unsigned() ? ts->get<uint64_t>() > static_cast<uint64_t>(kLatestAcceptance)
                                     : !AcceptanceTimeInRange(ts->get<int64_t>()))
            return unknown("answer has a timestamp out of range");
        // Only an answer that names this very request, its amount and currency is ours to book.
        auto sid = data->find("submissionId");
        if (sid == data->end()) return unknown("answer names no submission");
        if (!sid->is_string() || sid->get_ref<const std::string&>() != p.submissionId)
            return unknown("answer is for another submission");
        auto cur = data->find("currency");
        if (cur == data->end()) return unknown("answer names no currency");
        if (!cur->is_string() || cur->get_ref<const std::string&>() != p.currency)
            return unknown("answer is for another currency");
        // The server keeps the amount in the same whole cents.
        auto amount = data->find("amount");
        if (amount == data->end()) return unknown("answer names no amount");
        // FromAmount gives none for a number it cannot turn into cents, and none equals no amount,
        // so that case is turned away too. For a request of 2500 cents, 25.0 matches and 24.99
        // does not.
        if (!amount->is_number() || engine::Cents::FromAmount(amount->get<double>()) != p.amount)
            return unknown("answer is for another amount");
        return ReviewAnswer{ReviewAnswer::Kind::Accepted, id->get<std::string>(), ts->get<int64_t>(), ""};
    }
    // A false isSuccess is enough for a refusal; "msg" only adds the reason and is left empty when
    // absent or not text.
    auto m = doc.find("msg");
    return ReviewAnswer{ReviewAnswer::Kind::Refused, "", 0, m != doc.end() && m->is_string() ? m->get<std::string>() : ""};
}

// The success callback waits until Book has stored the acceptance. If booking or storing a refusal
// fails, the answer is treated as unknown, and the request goes out again under the same
// submission id.
void KovCallbackManager::ApplyAnswer(const PendingCashOut& p, const std::optional<std::string>& text,
                                     const Callbacks& cb) {
    engine::Log::Info("kov: review answer " + (text ? Clip(*text) : std::string("<undecryptable>")));
    const ReviewAnswer answer = ReadAnswer(p, text);
    if (answer.kind == ReviewAnswer::Kind::Unknown) return Unknown(p, answer.text, cb);
    if (answer.kind == ReviewAnswer::Kind::Accepted) {
        if (const std::string why = Book(p, answer.reviewId, answer.timestamp); !why.empty()) return Unknown(p, why, cb);
        if (cb.success) cb.success(answer.reviewId, answer.timestamp);
        return;
    }
    const std::string& msg = answer.text;
    KovBase::Log("review is not pass right now. reason:" + msg);
    // Deleting the request and storing its refusal are one step, so it cannot vanish without a
    // trace of how it ended.
    if (!engine::Settings::Transaction([&] {
            engine::Settings::DeleteKey(PendingKey(p.currency));
            // A review still waiting for its verdict keeps its record: it is what the verdict settles.
            if (auto open = GetSettled(p.currency); open && open->InReview()) {
                engine::Log::Warning("kov: the refusal of " + p.submissionId + " leaves the open review " +
                                     open->reviewId + " of " + p.currency + " as it is");
                return true;
            }
            SettledCashOut refused;
            refused.submissionId = p.submissionId;
            refused.message = "review is not pass right now." + msg;
            refused.itemName = p.itemName;
            refused.amount = p.amount;
            refused.account = p.account;
            StoreSettled(p.currency, refused);
            return true;
        }))
        return Unknown(p, "the refusal could not be stored", cb);
    if (cb.fail) cb.fail(REVIEW_REFUSED, "review is not pass right now." + msg);
}

std::vector<std::pair<std::string, SettledCashOut>> KovCallbackManager::AllSettled() {
    std::vector<std::pair<std::string, SettledCashOut>> out;
    const std::string prefix = kSettledPrefix;
    for (const auto& e : engine::Settings::All()) {
        if (e.key.compare(0, prefix.size(), prefix) != 0) continue;
        std::string currency = e.key.substr(prefix.size());
        // The currency comes from the key, because the settled record itself does not hold it; it
        // is moved only after GetSettled has used it.
        if (auto o = GetSettled(currency)) out.emplace_back(std::move(currency), std::move(*o));
    }
    return out;
}

// Applies one status entry to the settled record of its currency. True means that a verdict was
// stored by this very call; an "open" entry, an unknown state, an entry that does not fit the
// record and a failed store all give false.
bool KovCallbackManager::ApplyVerdict(const ReviewStatusEntry& e) {
    KovAchievementManager* am = kovSdk ? kovSdk->achievementManager.get() : nullptr;
    bool changed = false;
    std::string line;
    const bool stored = engine::Settings::Transaction([&] {
        auto cur = GetSettled(e.currency);
        // Only the review this record holds, and only once: a verdict applied before, or one on a
        // submission the record no longer names, changes nothing (and credits nothing).
        if (!cur || !cur->accepted || cur->submissionId != e.submissionId || cur->verdict != Verdict::None)
            return true;
        if (e.state == "open") {
            // A repeated "open" ends here and saves writing the same record again.
            if (cur->seenOpen) return true;
            cur->seenOpen = true;
            StoreSettled(e.currency, *cur);
            return true;
        }
        if (e.state != "approved" && e.state != "rejected") return true;
        cur->decidedAt = e.decidedAt;
        // An account already in the record wins; the entry's own fills the gap in records kept
        // without one.
        if (cur->account.empty()) cur->account = e.account.substr(0, 64);
        if (e.state == "approved") {
            cur->verdict = Verdict::Approved;
            line = "kov: review " + cur->reviewId + " of " + e.currency + " approved";
        } else {
            cur->verdict = Verdict::Rejected;
            cur->reason = e.reason.substr(0, 200);
            // A negative return counts as zero, and the check below caps it at the amount taken:
            // for 2500 cents, a return of 3000 credits 2500 and one of -100 credits nothing.
            engine::Cents credit = std::max(e.returned, engine::Cents());
            // Never more than left the balance with it.
            if (cur->amount && credit > *cur->amount) {
                engine::Log::Warning("kov: review " + cur->reviewId + " returns " + credit.Text() + ", more than the " +
                                     cur->amount->Text() + " it took; " + cur->amount->Text() + " goes back");
                credit = *cur->amount;
            }
            cur->returned = credit;
            cur->forfeited = std::max(e.forfeited, engine::Cents());
            // Credit and verdict stand or fall together. When the credit fails, the record is not
            // written and still has no verdict, so a later status entry can settle it.
            if (credit.count() > 0 && am && !am->CreditCash(e.currency, credit)) {
                line.clear();
                return false;
            }
            line = "kov: review " + cur->reviewId + " of " + e.currency + " rejected; " + credit.Text() +
                   " back to the balance, " + cur->forfeited.Text() + " forfeited";
        }
        StoreSettled(e.currency, *cur);
        changed = true;
        return true;
    });
    if (!stored) {
        engine::Log::Error("kov: the verdict on " + e.submissionId + " could not be stored; it is asked again");
        return false;
    }
    // Logged after the transaction, so the line speaks only of a verdict that was stored.
    if (changed) engine::Log::Info(line);
    return changed;
}

// Folds the old keys into the settled record and deletes them in the same transaction. A later
// start then finds none of them and returns at once, while a failed transaction leaves them for
// another try.
void KovCallbackManager::MigrateScreenKeys() {
    if (!engine::Settings::HasKey(kOldAmountKey) && !engine::Settings::HasKey(kOldStartKey) &&
        !engine::Settings::HasKey(kOldOnItsWayKey))
        return;
    const std::string amountText = engine::Settings::GetString(kOldAmountKey, "");
    const std::string startText = engine::Settings::GetString(kOldStartKey, "");
    std::string line = "kov: the cash screens' cash-out keys were folded into the records";
    const bool stored = engine::Settings::Transaction([&] {
        auto settled = GetSettled(kOldCurrency);
        // A request still on its way carries its own amount; the amount stored beside it is its.
        const bool onItsWay = GetPending(kOldCurrency).has_value();
        // Only gaps are filled: an amount already in the record stays. With a request pending, the
        // old amount belongs to that request and must not be given to an earlier review.
        if (!onItsWay && settled && settled->accepted && !settled->amount) {
            // A text that yields no amount, or a negative one, leaves the record's amount unknown.
            if (auto c = engine::Cents::Parse(amountText); c && c->count() >= 0) {
                settled->amount = *c;
                line += "; the review " + settled->reviewId + " holds " + c->Text();
            }
            // Zero means that the record has no time yet. The start is cut to whole seconds
            // (1500000000999 ms gives 1500000000) and clamped to the range GetSettled accepts,
            // since a time outside it would make the whole record unreadable.
            if (settled->timestamp == 0)
                if (auto start = UtcDateTime::Parse(startText))
                    settled->timestamp = std::clamp<int64_t>(start->ToUnixMillis() / 1000, 0, kLatestAcceptance);
            StoreSettled(kOldCurrency, *settled);
        } else if (!onItsWay && !amountText.empty() && !(settled && settled->accepted)) {
            // With neither a pending request nor an accepted review to hold it, the amount is only
            // noted in the log, at most 24 bytes of it, before its key is deleted.
            line += "; the amount " + amountText.substr(0, 24) + " had no request behind it";
        }
        engine::Settings::DeleteKey(kOldAmountKey);
        engine::Settings::DeleteKey(kOldStartKey);
        engine::Settings::DeleteKey(kOldOnItsWayKey);
        return true;
    });
    if (stored) engine::Log::Info(line);
    else engine::Log::Warning("kov: the cash screens' cash-out keys could not be folded in; tried again at the next start");
}

// Shows the item of the latest SendReviewByItem call, which is set before the checks and so may
// belong to a refused request.
std::string KovCallbackManager::ToString() const {
    return "KovCallbackManager{reviewItem=" + reviewItem.currency + "/" + reviewItem.name + " " +
           reviewItem.price.Text() + "}";
}

}  // namespace KovNS
