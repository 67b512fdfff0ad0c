#include <cmath>
#include <regex>

#include <nlohmann/json.hpp>

#include "Routes.h"
#include "platform/net/JsonText.h"
#include "platform/net/NumberText.h"
#include "platform/net/WireCodec.h"

namespace server {

namespace {

using OJson = nlohmann::ordered_json;

// Half a cent: amounts are floats on the device, so compare money with this slack.
constexpr double kMoneySlack = 0.005;

// The same mail pattern the client checks before it submits.
bool WellFormedMail(const std::string& mail) {
    // Real addresses are at most 254 characters; longer text would only feed the regex engine.
    if (mail.empty() || mail.size() > 254) return false;
    static const std::regex re(
        R"(^([a-zA-Z0-9_\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([a-zA-Z0-9\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$)");
    return std::regex_match(mail, re);
}

// Decrypts and reads the body; answers 400 itself when that fails.
bool ReadBody(const httplib::Request& req, httplib::Response& res, ServerContext& ctx, OJson& doc) {
    std::string why;
    auto plain = engine::WireCodec::Decrypt(req.body, ctx.wireKey, &why);
    if (!plain) {
        NoteRequest("cannot decrypt body: " + why);
        res.status = 400;
        res.set_content("cannot decrypt body", "text/plain");
        return false;
    }
    if (!engine::JsonText::Read(*plain, doc, &why) || !doc.is_object()) {
        NoteRequest("body is not a JSON object: " + (why.empty() ? std::string("wrong kind") : why));
        res.status = 400;
        res.set_content("body is not a JSON object", "text/plain");
        return false;
    }
    return true;
}

void Answer(httplib::Response& res, ServerContext& ctx, const std::string& plainJson) {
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

std::string TextOf(const OJson& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void HandleConfig(const httplib::Request& req, httplib::Response& res, ServerContext& ctx) {
    OJson doc;
    if (!ReadBody(req, res, ctx, doc)) return;
    DeviceRequest dr;
    dr.gameId = TextOf(doc, "gameId");
    dr.system = TextOf(doc, "system");
    dr.packageName = TextOf(doc, "packageName");
    dr.deviceId = TextOf(doc, "deviceId");
    dr.idfa = TextOf(doc, "idfa");
    dr.channel = TextOf(doc, "channel");
    auto eco = ctx.economy;
    if (!eco) {
        NoteRequest("no economy loaded");
        res.status = 503;
        return;
    }
    bool open = eco->Allows(dr);
    NoteRequest(std::string(open ? "open" : "closed") + " for device " + MaskForLog(dr.deviceId) +
                " channel \"" + dr.channel + "\"");
    Answer(res, ctx, eco->DocumentFor(dr));
}

void Refuse(httplib::Response& res, ServerContext& ctx, const std::string& msg) {
    NoteRequest("refused: " + msg);
    OJson a = OJson::object();
    a["isSuccess"] = false;
    a["msg"] = msg;
    Answer(res, ctx, engine::JsonText::Write(a));
}

void Accept(httplib::Response& res, ServerContext& ctx, const ReviewRecord& r, bool repeat) {
    NoteRequest(std::string(repeat ? "repeat of review " : "accepted review ") + r.reviewId);
    OJson a = OJson::object();
    a["isSuccess"] = true;
    a["data"] = OJson::object();
    a["data"]["reviewId"] = r.reviewId;
    a["data"]["timestamp"] = r.timestamp;
    Answer(res, ctx, engine::JsonText::Write(a));
}

void HandleSubmit(const httplib::Request& req, httplib::Response& res, ServerContext& ctx) {
    OJson doc;
    if (!ReadBody(req, res, ctx, doc)) return;
    std::string canonical = engine::JsonText::Write(doc);
    std::string hash = Sha256Hex(canonical);
    if (auto earlier = ctx.reviews.FindByHash(hash)) {
        Accept(res, ctx, *earlier, true);
        return;
    }
    auto eco = ctx.economy;
    if (!eco) {
        Refuse(res, ctx, "server has no economy");
        return;
    }
    auto ci = doc.find("cashInfo");
    if (ci == doc.end() || !ci->is_object()) {
        Refuse(res, ctx, "malformed submission: no cashInfo");
        return;
    }
    const OJson& cash = *ci;
    for (const char* k : {"paypalAccount", "email", "itemName", "itemCurrency"}) {
        auto it = cash.find(k);
        if (it == cash.end() || !it->is_string()) {
            Refuse(res, ctx, std::string("malformed submission: cashInfo.") + k + " must be text");
            return;
        }
    }
    for (const char* k : {"amount", "itemValue"}) {
        auto it = cash.find(k);
        if (it == cash.end() || !it->is_number() || !std::isfinite(it->get<double>())) {
            Refuse(res, ctx, std::string("malformed submission: cashInfo.") + k + " must be a number");
            return;
        }
    }
    auto ach = doc.find("achievement");
    if (ach == doc.end() || !ach->is_object()) {
        Refuse(res, ctx, "malformed submission: no achievement");
        return;
    }
    ReviewRecord r;
    r.gameId = TextOf(doc, "gameId");
    r.packageName = TextOf(doc, "packageName");
    r.deviceId = TextOf(doc, "deviceId");
    r.idfa = TextOf(doc, "idfa");
    r.email = cash.at("email").get<std::string>();
    r.paypalAccount = cash.at("paypalAccount").get<std::string>();
    r.itemName = cash.at("itemName").get<std::string>();
    r.itemCurrency = cash.at("itemCurrency").get<std::string>();
    r.amount = cash.at("amount").get<double>();
    r.itemValue = cash.at("itemValue").get<double>();
    r.achievement = engine::JsonText::Write(*ach);

    const EconomyCurrency* cur = eco->Find(r.itemCurrency);
    if (!cur) {
        Refuse(res, ctx, "unknown currency " + r.itemCurrency);
        return;
    }
    if (!WellFormedMail(r.email)) {
        Refuse(res, ctx, "mail address is not valid");
        return;
    }
    if (r.amount <= 0) {
        Refuse(res, ctx, "amount must be above 0");
        return;
    }
    // The amount is the device's cash total at submission; it must agree with the total it sent.
    std::string totalKey = "KOV_cash_amount_" + r.itemCurrency;
    auto tk = ach->find(totalKey);
    std::optional<double> total;
    if (tk != ach->end() && tk->is_string()) total = engine::ParseDoubleText(tk->get<std::string>());
    if (!total) {
        Refuse(res, ctx, "achievement holds no cash total for " + r.itemCurrency);
        return;
    }
    if (std::fabs(*total - r.amount) >= kMoneySlack) {
        Refuse(res, ctx, "amount does not match the cash total");
        return;
    }
    double price = 0;
    if (r.itemName == "AllAmount") {
        if (cur->items.empty()) {
            Refuse(res, ctx, "currency " + r.itemCurrency + " has no cash-out item");
            return;
        }
        price = cur->items.front().value;
        if (std::fabs(r.itemValue - r.amount) >= kMoneySlack) {
            Refuse(res, ctx, "item value does not match the amount");
            return;
        }
    } else {
        const EconomyItem* item = nullptr;
        for (auto& i : cur->items)
            if (i.name == r.itemName) item = &i;
        if (!item) {
            Refuse(res, ctx, "unknown item " + r.itemName);
            return;
        }
        if (std::fabs(item->value - r.itemValue) >= kMoneySlack) {
            Refuse(res, ctx, "item value does not match the price");
            return;
        }
        price = item->value;
    }
    if (r.amount + kMoneySlack < price || r.itemValue + kMoneySlack < price) {
        Refuse(res, ctx, "price not reached");
        return;
    }
    r.requestHash = hash;
    r.timestamp = ctx.NowMillis() / 1000;
    std::string why;
    auto stored = ctx.reviews.Insert(std::move(r), why);
    if (!stored) {
        Refuse(res, ctx, "review could not be stored");
        NoteRequest("database: " + why);
        return;
    }
    Accept(res, ctx, *stored, false);
}

}  // namespace

void RegisterRedeemRoutes(httplib::Server& http, ServerContext& ctx) {
    http.Post("/mulitConfigV2", [&ctx](const httplib::Request& req, httplib::Response& res) {
        HandleConfig(req, res, ctx);
    });
    http.Post("/submitV2", [&ctx](const httplib::Request& req, httplib::Response& res) {
        HandleSubmit(req, res, ctx);
    });
    http.Get("/timestamp", [&ctx](const httplib::Request&, httplib::Response& res) {
        OJson a = OJson::object();
        a["timestamp"] = ctx.NowMillis();
        res.set_content(engine::JsonText::Write(a), "application/json");
    });
}

}  // namespace server
