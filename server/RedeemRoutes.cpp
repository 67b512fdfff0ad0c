#include <cmath>
#include <regex>

#include <nlohmann/json.hpp>

#include "ReportedTotal.h"
#include "ReviewOperator.h"
#include "Routes.h"
#include "platform/net/JsonText.h"
#include "platform/net/NumberText.h"
#include "platform/net/WireCodec.h"

namespace server {

namespace {

using OJson = nlohmann::ordered_json;

// Longest text accepted per field of a submission, in bytes.
constexpr size_t kIdLimit = 128;       // gameId, packageName, deviceId, idfa
constexpr size_t kMailLimit = 254;     // email, paypalAccount
constexpr size_t kNameLimit = 64;      // itemName, itemCurrency, submissionId
constexpr size_t kAchievementKeys = 256;
// Applies to a key and to a value alike, in bytes.
constexpr size_t kAchievementText = 256;
// Amounts above this are not money any device could hold (and would overflow cents).
constexpr double kMaxAmount = 1e9;

// The same mail pattern the client checks before it submits.
bool WellFormedMail(const std::string& mail) {
    // Real addresses are at most 254 characters; longer text would only feed the regex engine.
    if (mail.empty() || mail.size() > kMailLimit) return false;
    // Static, so the pattern is compiled once, at first use. The last part of the domain must have
    // 2 to 4 letters or 1 to 3 digits: `com` passes, an ending of five letters does not, and
    // neither does a plus sign before the @.
    static const std::regex re(
        R"(^([a-zA-Z0-9_\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([a-zA-Z0-9\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$)");
    return std::regex_match(mail, re);
}

bool SubmissionIdChars(const std::string& id) {
    for (char ch : id) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    }
    return !id.empty();
}

// Whole cents of an amount (in range here), rounded the way the device rounds it.
int64_t CentsOf(double amount) { return engine::Cents::FromAmount(amount).value_or(engine::Cents()).count(); }

// Decrypts and reads the body; answers 400 itself when that fails. Nothing of the body is quoted.
bool ReadBody(const Request& req, Response& res, ServerContext& ctx, OJson& doc) {
    std::string why;
    auto plain = engine::WireCodec::Decrypt(req.body, ctx.wireKey, &why);
    if (!plain) {
        NoteRequest("cannot decrypt body: " + why);
        res.status = 400;
        res.set_content("cannot decrypt body", "text/plain");
        return false;
    }
    if (!engine::JsonText::Read(*plain, doc) || !doc.is_object()) {
        NoteRequest("body of " + std::to_string(plain->size()) + " bytes is not a JSON object");
        res.status = 400;
        res.set_content("body is not a JSON object", "text/plain");
        return false;
    }
    return true;
}

void Answer(Response& res, ServerContext& ctx, const std::string& plainJson) {
    std::string why;
    auto body = engine::WireCodec::Encrypt(plainJson, ctx.wireKey, &why);
    if (!body) {
        NoteRequest("cannot encrypt answer: " + why);
        res.status = 500;
        res.set_content("cannot encrypt answer", "text/plain");
        return;
    }
    res.status = 200;
    res.set_content(*body, "text/plain");
}

// Not a verdict: the device keeps its request and sends it again later.
void Unavailable(Response& res, const std::string& why) {
    NoteRequest("unavailable: " + why);
    res.status = 503;
    res.set_header("Retry-After", "30");
    res.set_content("service unavailable, try again later", "text/plain");
}

// A missing key and a value that is not text both give "". Where a wrong type has to be refused,
// it must be checked beforehand, as ReadSubmission does.
std::string TextOf(const OJson& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The configuration answer. `onLoop`: on the event loop, which must not write, so a device that
// needs its note is left to the pool (false, nothing answered or logged); otherwise true.
bool HandleConfig(const Request& req, Response& res, ServerContext& ctx, bool onLoop) {
    OJson doc;
    if (!ReadBody(req, res, ctx, doc)) return true;
    DeviceRequest dr;
    dr.gameId = TextOf(doc, "gameId");
    dr.system = TextOf(doc, "system");
    dr.packageName = TextOf(doc, "packageName");
    dr.deviceId = TextOf(doc, "deviceId");
    dr.idfa = TextOf(doc, "idfa");
    dr.channel = TextOf(doc, "channel");
    auto eco = ctx.economy;
    if (!eco) {
        Unavailable(res, "no economy loaded");
        return true;
    }
    // The device's history: a cash-out from a device never seen here is marked for the operator.
    const bool noted = !dr.deviceId.empty() && dr.deviceId.size() <= kIdLimit;
    const int64_t now = ctx.NowMillis() / 1000;
    // The channel is remembered too (the access rules at submission): a new one is written at once.
    const std::string channel = dr.channel.size() <= kIdLimit ? dr.channel : std::string();
    if (onLoop && noted && !ctx.reviews.NotedRecently(dr.deviceId, channel, now)) return false;
    bool open = eco->Allows(dr);
    NoteRequest(std::string(open ? "open" : "closed") + " for device " + MaskForLog(dr.deviceId) +
                " channel \"" + ClipForLog(dr.channel) + "\"");
    std::string why;
    if (!onLoop && noted && !ctx.reviews.NoteDevice(dr.deviceId, channel, now, why))
        NoteRequest("device not recorded: " + why);
    // Every device of a rule gets the same document: encrypt it once, not per request.
    auto encoded = ctx.EncodedConfigAnswers(eco);
    if (!encoded || (open ? encoded->open : encoded->closed).empty()) {
        Answer(res, ctx, eco->DocumentFor(dr));
        return true;
    }
    res.status = 200;
    res.set_content(open ? encoded->open : encoded->closed, "text/plain");
    return true;
}

void Refuse(Response& res, ServerContext& ctx, const std::string& msg) {
    NoteRequest("refused: " + msg);
    OJson a = OJson::object();
    a["isSuccess"] = false;
    a["msg"] = msg;
    Answer(res, ctx, engine::JsonText::Write(a));
}

// The answer names the submission, amount and currency it belongs to.
void Accept(Response& res, ServerContext& ctx, const ReviewRecord& r, bool repeat) {
    NoteRequest(std::string(repeat ? "repeat of review " : "accepted review ") + r.reviewId +
                (r.flag.empty() ? std::string() : " (marked: " + r.flag + ")"));
    OJson a = OJson::object();
    a["isSuccess"] = true;
    a["data"] = OJson::object();
    a["data"]["reviewId"] = r.reviewId;
    a["data"]["timestamp"] = r.timestamp;
    if (!r.submissionId.empty()) a["data"]["submissionId"] = r.submissionId;
    a["data"]["amount"] = engine::Cents(r.itemValueCents).ToAmount();
    a["data"]["currency"] = r.itemCurrency;
    Answer(res, ctx, engine::JsonText::Write(a));
}

// A device count the way the device reads it: its stored integer, 0 when absent or another name.
int64_t DeviceCount(const OJson& achievement, const std::string& name) {
    // Another name counts as 0, so a condition with an unknown name and a param above 0 cannot be
    // met.
    if (name != "active_day" && name != "cp_level" && name != "show_ad_number") return 0;
    auto it = achievement.find("KOV_" + name);
    if (it == achievement.end() || !it->is_string()) return 0;
    return engine::ParseIntText(it->get<std::string>()).value_or(0);
}

}  // namespace

std::string ReadSubmission(const OJson& doc, ReviewRecord& r, double& amount, double& itemValue) {
    auto ci = doc.find("cashInfo");
    if (ci == doc.end() || !ci->is_object()) return "malformed submission: no cashInfo";
    const OJson& cash = *ci;
    for (const char* k : {"paypalAccount", "email", "itemName", "itemCurrency"}) {
        auto it = cash.find(k);
        if (it == cash.end() || !it->is_string()) return std::string("malformed submission: cashInfo.") + k + " must be text";
    }
    for (const char* k : {"amount", "itemValue"}) {
        auto it = cash.find(k);
        if (it == cash.end() || !it->is_number() || !std::isfinite(it->get<double>()))
            return std::string("malformed submission: cashInfo.") + k + " must be a number";
    }
    auto ach = doc.find("achievement");
    if (ach == doc.end() || !ach->is_object()) return "malformed submission: no achievement";
    for (const char* k : {"gameId", "packageName", "deviceId", "idfa", "submissionId"}) {
        auto it = doc.find(k);
        if (it != doc.end() && !it->is_string()) return std::string("malformed submission: ") + k + " must be text";
    }
    r.gameId = TextOf(doc, "gameId");
    r.packageName = TextOf(doc, "packageName");
    r.deviceId = TextOf(doc, "deviceId");
    r.idfa = TextOf(doc, "idfa");
    r.submissionId = TextOf(doc, "submissionId");
    r.email = cash.at("email").get<std::string>();
    r.paypalAccount = cash.at("paypalAccount").get<std::string>();
    r.itemName = cash.at("itemName").get<std::string>();
    r.itemCurrency = cash.at("itemCurrency").get<std::string>();
    amount = cash.at("amount").get<double>();
    itemValue = cash.at("itemValue").get<double>();

    const std::pair<const char*, const std::string*> ids[] = {
        {"gameId", &r.gameId}, {"packageName", &r.packageName}, {"deviceId", &r.deviceId}, {"idfa", &r.idfa}};
    for (auto& [name, v] : ids)
        if (v->size() > kIdLimit) return std::string("field ") + name + " is too long";
    if (r.email.size() > kMailLimit) return "field email is too long";
    if (r.paypalAccount.size() > kMailLimit) return "field paypalAccount is too long";
    if (r.itemName.size() > kNameLimit) return "field itemName is too long";
    if (r.itemCurrency.size() > kNameLimit) return "field itemCurrency is too long";
    if (r.submissionId.size() > kNameLimit) return "field submissionId is too long";
    if (doc.contains("submissionId") && !SubmissionIdChars(r.submissionId))
        return "submissionId must be letters, digits, '-' or '_'";
    if (ach->size() > kAchievementKeys) return "field achievement has too many entries";
    for (auto& [k, v] : ach->items()) {
        if (k.size() > kAchievementText) return "field achievement has a key that is too long";
        if (!v.is_string()) return "malformed submission: achievement values must be text";
        if (v.get_ref<const std::string&>().size() > kAchievementText)
            return "field achievement has a value that is too long";
    }
    if (std::fabs(amount) > kMaxAmount || std::fabs(itemValue) > kMaxAmount) return "amount is out of range";
    r.amountCents = CentsOf(amount);
    r.itemValueCents = CentsOf(itemValue);
    r.achievement = engine::JsonText::Write(*ach);
    return "";
}

namespace {

// The refusal for a well-formed submission the economy does not allow; "" when allowed.
std::string Evaluate(const Economy& eco, const OJson& achievement, const ReviewRecord& r) {
    const EconomyCurrency* cur = eco.Find(r.itemCurrency);
    if (!cur) return "unknown currency " + ClipForLog(r.itemCurrency);
    if (!WellFormedMail(r.email)) return "mail address is not valid";
    if (!WellFormedMail(r.paypalAccount)) return "payout account is not a valid mail address";
    if (r.amountCents <= 0) return "amount must be above 0";
    // The amount is the device's cash total at submission; it must agree with the total it sent.
    auto tk = achievement.find("KOV_cash_amount_" + r.itemCurrency);
    std::optional<double> total;
    if (tk != achievement.end() && tk->is_string()) total = engine::ParseDoubleText(tk->get<std::string>());
    if (!total || !std::isfinite(*total) || std::fabs(*total) > kMaxAmount)
        return "achievement holds no cash total for " + ClipForLog(r.itemCurrency);
    if (!MatchesReportedTotal(engine::Cents(r.amountCents), *total)) return "amount does not match the cash total";
    int64_t price = 0;
    const EconomyItem* named = nullptr;
    if (r.itemName == "AllAmount") {
        // The whole balance is bought as the first item: its price and its conditions.
        if (cur->items.empty()) return "currency " + ClipForLog(r.itemCurrency) + " has no cash-out item";
        price = CentsOf(cur->items.front().value);
        if (r.itemValueCents != r.amountCents) return "item value does not match the amount";
        named = &cur->items.front();
    } else {
        const EconomyItem* item = nullptr;
        for (auto& i : cur->items)
            if (i.name == r.itemName) item = &i;
        if (!item) return "unknown item " + ClipForLog(r.itemName);
        price = CentsOf(item->value);
        if (r.itemValueCents != price) return "item value does not match the price";
        named = item;
    }
    if (r.amountCents < price || r.itemValueCents < price) return "price not reached";
    if (named)
        for (const EconomyCondition& c : named->conditions) {
            int64_t now = DeviceCount(achievement, c.name);
            if (now < c.param)
                return "condition " + ClipForLog(c.name) + " not met (" + std::to_string(now) + " of " +
                       std::to_string(c.param) + ")";
        }
    return "";
}

void HandleSubmit(const Request& req, Response& res, ServerContext& ctx) {
    OJson doc;
    if (!ReadBody(req, res, ctx, doc)) return;
    ReviewRecord r;
    double amount = 0, itemValue = 0;
    if (std::string bad = ReadSubmission(doc, r, amount, itemValue); !bad.empty()) {
        Refuse(res, ctx, bad);
        return;
    }
    r.requestHash = Sha256Hex(engine::JsonText::Write(doc));
    r.submissionKey = r.submissionId.empty() ? "sha256:" + r.requestHash : r.submissionId;

    // A resend gets the review of its first sending, whatever has changed since.
    std::string why;
    if (auto earlier = ctx.reviews.FindByKey(r.submissionKey, why)) {
        if (earlier->requestHash == r.requestHash) {
            Accept(res, ctx, *earlier, true);
        } else {
            Refuse(res, ctx, "submission id was already used for another request");
        }
        return;
    }
    if (!why.empty()) {
        Unavailable(res, "database: " + why);
        return;
    }
    auto eco = ctx.economy;
    if (!eco) {
        Unavailable(res, "no economy loaded");
        return;
    }
    const OJson& achievement = doc.at("achievement");
    if (std::string refusal = Evaluate(*eco, achievement, r); !refusal.empty()) {
        Refuse(res, ctx, refusal);
        return;
    }

    auto device = ctx.reviews.FindDevice(r.deviceId, why);
    if (!device) {
        Unavailable(res, "database: " + why);
        return;
    }
    // The economy's access rules, with the channel the device's configuration request carried.
    DeviceRequest dr;
    dr.gameId = r.gameId;
    dr.packageName = r.packageName;
    dr.deviceId = r.deviceId;
    dr.idfa = r.idfa;
    dr.channel = device->channel;
    if (!eco->Allows(dr)) {
        Refuse(res, ctx, "cash-out is not available for this device");
        return;
    }

    // Stored either way; the operator looks at what stands out.
    std::vector<std::string> marks;
    if (!device->known) marks.push_back("device has no history");
    // What is paid is the item's value (the sent amount for the whole balance), not the balance.
    const EconomyCurrency* cur = eco->Find(r.itemCurrency);
    if (cur && r.itemValueCents > CentsOf(cur->reviewLimit))
        marks.push_back("amount to pay " + engine::Cents(r.itemValueCents).Text() + " above the plausible " +
                        engine::Cents(CentsOf(cur->reviewLimit)).Text());
    auto others = ctx.reviews.OtherDevicesOfAccount(r.paypalAccount, r.deviceId, why);
    if (!others) {
        Unavailable(res, "database: " + why);
        return;
    }
    if (*others > 0)
        marks.push_back("payout account also used by " + std::to_string(*others) + " other device" +
                        (*others == 1 ? "" : "s"));
    for (auto& m : marks) r.flag += (r.flag.empty() ? "" : "; ") + m;

    r.timestamp = ctx.NowMillis() / 1000;
    auto result = ctx.reviews.Insert(std::move(r));
    switch (result.outcome) {
        case ReviewStore::Outcome::Stored: Accept(res, ctx, result.record, false); return;
        case ReviewStore::Outcome::Repeat: Accept(res, ctx, result.record, true); return;
        case ReviewStore::Outcome::KeyReused:
            Refuse(res, ctx, "submission id was already used for another request");
            return;
        case ReviewStore::Outcome::OpenExists:
            NoteRequest("open review " + result.record.reviewId);
            Refuse(res, ctx, "a cash-out of this currency is already under review");
            return;
        case ReviewStore::Outcome::Error: Unavailable(res, "database: " + result.error); return;
    }
}

// Submission ids a device may ask about at once (its open review and a few decided ones).
constexpr size_t kStatusIds = 32;

void HandleReviewStatus(const Request& req, Response& res, ServerContext& ctx) {
    OJson doc;
    if (!ReadBody(req, res, ctx, doc)) return;
    auto dev = doc.find("deviceId");
    auto ids = doc.find("submissionIds");
    if (dev == doc.end() || !dev->is_string() || dev->get_ref<const std::string&>().empty() ||
        dev->get_ref<const std::string&>().size() > kIdLimit || ids == doc.end() || !ids->is_array() ||
        ids->size() > kStatusIds) {
        Refuse(res, ctx, "malformed status request: deviceId and up to " + std::to_string(kStatusIds) +
                             " submissionIds are needed");
        return;
    }
    std::vector<std::string> wanted;
    for (const auto& id : *ids) {
        if (!id.is_string() || id.get_ref<const std::string&>().size() > kNameLimit ||
            !SubmissionIdChars(id.get_ref<const std::string&>())) {
            Refuse(res, ctx, "submissionIds must be letters, digits, '-' or '_'");
            return;
        }
        wanted.push_back(id.get<std::string>());
    }
    const std::string& deviceId = dev->get_ref<const std::string&>();
    std::vector<ReviewVerdict> verdicts;
    std::string why;
    if (!ctx.reviews.Verdicts(deviceId, wanted, ctx.NowMillis() / 1000, verdicts, why)) {
        Unavailable(res, "database: " + why);
        return;
    }
    NoteRequest("status of " + std::to_string(verdicts.size()) + " of " + std::to_string(wanted.size()) +
                " submissions for device " + MaskForLog(deviceId));
    OJson list = OJson::array();
    for (const ReviewVerdict& v : verdicts) {
        OJson e = OJson::object();
        e["submissionId"] = v.submissionId;
        e["state"] = v.status;
        e["currency"] = v.currency;
        e["amount"] = engine::Cents(v.amountCents).ToAmount();
        const bool rejected = v.status == "rejected";
        e["returned"] = rejected && !v.forfeit ? e["amount"] : OJson(0.0);
        e["forfeited"] = rejected && v.forfeit ? e["amount"] : OJson(0.0);
        e["reason"] = rejected ? v.reason : std::string();
        e["decidedAt"] = v.decidedAt;
        e["account"] = MaskMailForOperator(v.paypalAccount);
        list.push_back(std::move(e));
    }
    OJson a = OJson::object();
    a["isSuccess"] = true;
    a["data"] = OJson::object();
    a["data"]["reviews"] = std::move(list);
    Answer(res, ctx, engine::JsonText::Write(a));
}

}  // namespace

Handler ReviewStatusHandler(ServerContext& ctx) {
    return [&ctx](const Request& req, Response& res) { HandleReviewStatus(req, res, ctx); };
}

Handler ConfigHandler(ServerContext& ctx) {
    return [&ctx](const Request& req, Response& res) { HandleConfig(req, res, ctx, false); };
}

LoopFirst ConfigOnLoop(ServerContext& ctx) {
    return [&ctx](const Request& req, Response& res) { return HandleConfig(req, res, ctx, true); };
}

Handler SubmitHandler(ServerContext& ctx) {
    return [&ctx](const Request& req, Response& res) { HandleSubmit(req, res, ctx); };
}

Handler TimestampHandler(ServerContext& ctx) {
    return [&ctx](const Request&, Response& res) {
        OJson a = OJson::object();
        a["timestamp"] = ctx.NowMillis();
        res.set_content(engine::JsonText::Write(a), "application/json");
    };
}

}  // namespace server
