/*
 * Forwards calls to the managers of the single KovSdk instance. When the instance or the needed
 * manager is absent, calls give a zero, an empty optional or a failed result, or do nothing.
 * Cash-outs first bind the callbacks to the caller's owner, then test the item's conditions, and
 * only then reach the callback manager. The server-time request keeps its callbacks in file-level
 * slots, which ResetCallbacks empties.
 */
#include "redeem_sdk/KovApi.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/net/JsonText.h"
#include "redeem_sdk/KovBase.h"

namespace KovNS {

namespace {

// The time request's lambdas capture nothing and read these slots when the answer arrives, so
// after ResetCallbacks a late answer calls nobody.
GetTimestampSuccess g_gts;
GetTimestampFail g_gtf;

// True also means GetInstance() is not null, which lets the callers below dereference it straight
// after this check; each manager still needs its own test.
bool IsOpen() { return KovSdk::kovStatus == KovStatus::KOV_OPEN && KovSdk::GetInstance(); }

}  // namespace

void KovApi::Init(engine::Owner owner, const InitInfo& info, OpenKovSuccess success, OpenKovFail fail) {
    // The SDK keeps both until it has opened or failed: they belong to the caller's owner.
    if (success) success = engine::Owned(owner, std::move(success));
    // An empty callback stays empty instead of being wrapped, so the `if (fail)` test below keeps
    // its meaning.
    if (fail) fail = engine::Owned(owner, std::move(fail));
    KovSdk* sdk = KovSdk::GetInstance();
    if (!sdk) {
        engine::Log::Error("kov: Init called before the \"Load/KovSdk\" object exists");
        if (fail) fail("kovsdk object is missing");
        return;
    }
    sdk->Init(info, std::move(success), std::move(fail));
}

KovStatus KovApi::GetKovStatus() { return KovSdk::kovStatus; }

void KovApi::GetTimestampFromNetwork(engine::Component* mono, GetTimestampSuccess gts, GetTimestampFail gtf) {
    g_gts = std::move(gts);
    g_gtf = std::move(gtf);
    KovBase::HttpGET(
        mono, KovSdk::TIME_UTL(),
        [](const std::optional<std::string>& text) {
            nlohmann::ordered_json doc;
            std::string why;
            bool ok = text && engine::JsonText::Read(*text, doc, &why) && doc.is_object();
            // `it` is end() for unreadable text or a non-object, so one test covers those, a
            // missing field and a timestamp that is a string or a fraction. All of them report
            // code -1, while a failed request passes on its own code.
            auto it = ok ? doc.find("timestamp") : doc.end();
            if (!ok || it == doc.end() || !it->is_number_integer()) {
                std::string msg = "timestamp answer has no integer \"timestamp\"";
                engine::Log::Warning("kov: " + msg);
                if (g_gtf) g_gtf(-1, msg);
                return;
            }
            // Integer division truncates: 999 ms of a second do not round up.
            int64_t seconds = it->get<int64_t>() / 1000;
            if (g_gts) g_gts(seconds);
        },
        [](long code, const std::string& msg) {
            if (g_gtf) g_gtf(code, msg);
        });
}

CanShowResult KovApi::ShowCollectWithEvent(const std::string& currency, const std::string& eventName) {
    // The status comes before the instance, so an SDK that is not open answers "kovsdk is not
    // init" even when no object exists.
    if (KovSdk::kovStatus != KovStatus::KOV_OPEN) return CanShowResult::Fail("kovsdk is not init");
    KovSdk* sdk = KovSdk::GetInstance();
    if (!sdk || !sdk->kovPopManager) return CanShowResult::Fail("kovPopManager is null");
    return sdk->kovPopManager->CanShow(currency, eventName);
}

float KovApi::GetCash(const std::string& currency) {
    KovSdk* sdk = KovSdk::GetInstance();
    // 0 is also the answer while there is no SDK or manager, so it does not prove an empty
    // balance.
    return sdk && sdk->achievementManager ? sdk->achievementManager->GetCash(currency) : 0.0f;
}

engine::Cents KovApi::GetCashCents(const std::string& currency) {
    KovSdk* sdk = KovSdk::GetInstance();
    if (!sdk || !sdk->achievementManager) return engine::Cents();
    return sdk->achievementManager->GetCashCents(currency);
}

void KovApi::SetLevel(int level) {
    KovSdk* sdk = KovSdk::GetInstance();
    if (sdk && sdk->achievementManager) sdk->achievementManager->SetLevel(level);
}

void KovApi::IncShowAdNumber() {
    KovSdk* sdk = KovSdk::GetInstance();
    if (sdk && sdk->achievementManager) sdk->achievementManager->IncShowAdNumber();
}

void KovApi::CollectCash(const CanShowResult& result) {
    KovSdk* sdk = KovSdk::GetInstance();
    if (sdk && sdk->kovCallbackManager) sdk->kovCallbackManager->CollectCash(result);
}

std::optional<std::vector<std::string>> KovApi::GetAllCurrency() {
    if (!IsOpen() || !KovSdk::GetInstance()->kovConfig) return std::nullopt;
    return KovSdk::GetInstance()->kovConfig->GetAllCurrency();
}

std::optional<std::vector<KovItem>> KovApi::GetAllItems(const std::string& currency) {
    if (!IsOpen() || !KovSdk::GetInstance()->kovConfig) return std::nullopt;
    const auto* items = KovSdk::GetInstance()->kovConfig->GetAllItems(currency);
    if (!items) return std::nullopt;
    // Returns a copy, so the caller's list does not depend on how long the configuration lives.
    return *items;
}

std::optional<KovItem> KovApi::GetKovItemByIndex(const std::string& currency, int index) {
    auto items = GetAllItems(currency);
    // With three items, indexes 0 to 2 work; -1, 3 or a missing list give none.
    if (!items || index < 0 || static_cast<size_t>(index) >= items->size()) return std::nullopt;
    return (*items)[static_cast<size_t>(index)];
}

namespace {

// The callback manager keeps the answer's callbacks until the server answers: they belong to the
// caller's owner.
void OwnAnswer(const engine::Owner& owner, ReviewSuccessDelegate& success, ReviewFailDelegate& fail) {
    if (success) success = engine::Owned(owner, std::move(success));
    if (fail) fail = engine::Owned(owner, std::move(fail));
}

// A cash-out the item's conditions do not allow is refused here, before anything is stored or
// sent (the server refuses it with the same words). One already pending is the manager's to answer.
bool RefusedByConditions(const KovItem& item, const ReviewFailDelegate& fail) {
    if (KovApi::GetPendingCashOut(item.currency)) return false;
    const std::string unmet = item.UnmetCondition();
    if (unmet.empty()) return false;
    engine::Log::Warning("kov: cash-out of " + item.currency + " not sent: " + unmet);
    // Called directly, before the send call returns, so a caller must be ready for the refusal at
    // that point.
    if (fail) fail(ReviewCodes::REVIEW_NOT_MET, unmet);
    return true;
}

}  // namespace

void KovApi::SendReviewByItem(engine::Owner owner, const std::string& email, const std::string& account,
                              const KovItem& item, ReviewSuccessDelegate success, ReviewFailDelegate fail) {
    // Neither callback runs when the SDK is not open or has no callback manager.
    if (!IsOpen() || !KovSdk::GetInstance()->kovCallbackManager) return;
    OwnAnswer(owner, success, fail);
    // Comes after OwnAnswer, so a refusal also goes through the owner-bound callback, and before
    // the moves below, which give `fail` away.
    if (RefusedByConditions(item, fail)) return;
    KovSdk::GetInstance()->kovCallbackManager->SendReviewByItem(email, account, item, std::move(success), std::move(fail));
}

void KovApi::SendReviewWithAllAmount(engine::Owner owner, const std::string& email, const std::string& account,
                                     const std::string& currency, ReviewSuccessDelegate success,
                                     ReviewFailDelegate fail) {
    if (!IsOpen() || !KovSdk::GetInstance()->kovCallbackManager) return;
    OwnAnswer(owner, success, fail);
    // The whole balance is bought as the currency's first item: under its conditions.
    if (auto first = GetKovItemByIndex(currency, 0); first && RefusedByConditions(*first, fail)) return;
    KovSdk::GetInstance()->kovCallbackManager->SendReviewWithAllAmount(email, account, currency, std::move(success),
                                                                        std::move(fail));
}

std::optional<SettledCashOut> KovApi::GetSettledCashOut(const std::string& currency) {
    // A static lookup: it needs neither an open SDK nor an instance, whereas the pending one is
    // asked of the instance's manager.
    return KovCallbackManager::GetSettled(currency);
}

std::optional<PendingCashOut> KovApi::GetPendingCashOut(const std::string& currency) {
    KovSdk* sdk = KovSdk::GetInstance();
    if (!sdk || !sdk->kovCallbackManager) return std::nullopt;
    return sdk->kovCallbackManager->GetPending(currency);
}

void KovApi::AskReviewStatus() {
    KovSdk* sdk = KovSdk::GetInstance();
    // Needs hasInit, not the open status that the cash-out calls ask for; otherwise nothing is
    // asked.
    if (sdk && sdk->hasInit && sdk->reviewStatus) sdk->reviewStatus->Ask("asked by a screen");
}

void KovApi::ResetCallbacks() {
    g_gts = nullptr;
    g_gtf = nullptr;
}

}  // namespace KovNS
