#include "redeem_sdk/KovCallbackManager.h"

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/net/JsonText.h"
#include "platform/net/NumberText.h"
#include "redeem_sdk/KovAchievementManager.h"
#include "redeem_sdk/KovBase.h"
#include "redeem_sdk/KovSdk.h"

namespace KovNS {

namespace {

using OJson = nlohmann::ordered_json;

constexpr size_t kLogLimit = 2000;

std::string Clip(const std::string& s) { return s.size() <= kLogLimit ? s : s.substr(0, kLogLimit) + "..."; }

}  // namespace

void KovCallbackManager::CollectCash(const CanShowResult& result) {
    if (!kovSdk || !kovSdk->achievementManager) return;
    kovSdk->achievementManager->AddCash(result);
    kovSdk->achievementManager->Save();
}

void KovCallbackManager::SendReviewWithAllAmount(const std::string& email, const std::string& account,
                                                 const std::string& currency, ReviewSuccessDelegate success,
                                                 ReviewFailDelegate fail) {
    KovItem item;
    item.currency = currency;
    item.name = "AllAmount";
    if (kovSdk && kovSdk->achievementManager) {
        item.value = kovSdk->achievementManager->GetCash(currency);
        item.exactValue = kovSdk->achievementManager->GetCashExact(currency);
    }
    SendReviewByItem(email, account, item, std::move(success), std::move(fail));
}

std::string KovCallbackManager::BuildReviewJson(const std::string& email, const std::string& account,
                                                const KovItem& item) const {
    KovAchievementManager* am = kovSdk ? kovSdk->achievementManager.get() : nullptr;
    float amountNow = am ? am->GetCash(item.currency) : 0.0f;
    OJson achievement = OJson::object();
    if (am)
        for (auto& [k, v] : am->GetAllAchievement()) achievement[k] = v;
    const InitInfo& info = kovSdk ? kovSdk->initInfo : InitInfo{};

    OJson req = OJson::object();
    req["gameId"] = info.gameId;
    req["packageName"] = engine::Application::identifier();
    req["system"] = "android";
    req["deviceId"] = info.deviceId;
    req["idfa"] = info.idfa;
    OJson cash = OJson::object();
    cash["amount"] = engine::FloatAsJsonNumber(amountNow);
    cash["paypalAccount"] = account;
    cash["email"] = email;
    cash["itemName"] = item.name;
    cash["itemValue"] = engine::FloatAsJsonNumber(item.value);
    cash["itemCurrency"] = item.currency;
    req["cashInfo"] = std::move(cash);
    req["achievement"] = std::move(achievement);
    return engine::JsonText::Write(req);
}

void KovCallbackManager::SendReviewByItem(const std::string& email, const std::string& account, const KovItem& item,
                                          ReviewSuccessDelegate success, ReviewFailDelegate fail) {
    reviewSuccess = success;
    reviewFail = fail;
    reviewItem = item;
    auto submission = std::make_shared<Submission>(Submission{item, std::move(success), std::move(fail)});

    std::string json = BuildReviewJson(email, account, item);
    KovBase::Log(KovSdk::CASH_URL() + " : " + KovBase::MaskForLog(json));
    KovBase::HttpPostJson(
        kovSdk, KovSdk::CASH_URL(), json, KovSdk::AES_SECRET(),
        [this, submission](const std::optional<std::string>& text) { SendReviewSuccess(*submission, text); },
        [this, submission](long code, const std::string& msg) { SendReviewFail(*submission, code, msg); });
}

void KovCallbackManager::SendReviewSuccess(const Submission& s, const std::optional<std::string>& text) {
    engine::Log::Info("kov: review answer " + (text ? Clip(*text) : std::string("<undecryptable>")));
    auto unreadable = [&](const std::string& why) {
        engine::Log::Warning("kov: review answer rejected: " + why);
        if (s.fail) s.fail(-1, "review answer is not readable: " + why);
    };
    if (!text) return unreadable("cannot decrypt");
    OJson doc;
    std::string why;
    if (!engine::JsonText::Read(*text, doc, &why) || !doc.is_object()) return unreadable("not a JSON object");
    auto ok = doc.find("isSuccess");
    if (ok == doc.end() || !ok->is_boolean()) return unreadable("no boolean isSuccess");
    if (ok->get<bool>()) {
        auto data = doc.find("data");
        if (data == doc.end() || !data->is_object()) return unreadable("no data");
        auto id = data->find("reviewId");
        auto ts = data->find("timestamp");
        if (id == data->end() || !id->is_string()) return unreadable("no reviewId");
        if (ts == data->end() || !ts->is_number_integer()) return unreadable("no integer timestamp");
        std::string reviewId = id->get<std::string>();
        int64_t timestamp = ts->get<int64_t>();
        if (kovSdk && kovSdk->achievementManager) {
            kovSdk->achievementManager->SubCash(s.item.currency, s.item.value, s.item.exactValue)
                .SaveReviewID(reviewId)
                .Save();
        }
        if (s.success) s.success(reviewId, timestamp);
        return;
    }
    auto m = doc.find("msg");
    std::string msg = m != doc.end() && m->is_string() ? m->get<std::string>() : std::string();
    KovBase::Log("review is not pass right now. reason:" + msg);
    if (s.fail) s.fail(-1, "review is not pass right now." + msg);
}

void KovCallbackManager::SendReviewFail(const Submission& s, long code, const std::string& message) {
    if (s.fail) s.fail(code, message);
}

std::string KovCallbackManager::ToString() const {
    return "KovCallbackManager{reviewItem=" + reviewItem.currency + "/" + reviewItem.name + " " +
           KovBase::FloatToStirng(reviewItem.value) + "}";
}

}  // namespace KovNS
