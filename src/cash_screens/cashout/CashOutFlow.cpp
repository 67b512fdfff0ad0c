#include "cash_screens/cashout/CashOutFlow.h"

#include <memory>

#include "PPSDK/CashItems.h"
#include "cash_screens/CashScreenKit.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "framework/boot/GI.h"
#include "framework/tasks/ICoroutineManager.h"
#include "platform/core/UtcDateTime.h"
#include "platform/core/Log.h"
#include "platform/core/Owner.h"
#include "platform/core/Settings.h"
#include "platform/net/Cents.h"
#include "platform/net/NumberText.h"
#include "framework/panels/PanelMaskMode.h"
#include "services/UIManager.h"

namespace cashout {

using PPSDK::PPWidgetConfig;

std::string StoredMail() { return engine::Settings::GetString(PPWidgetConfig::mailAccountKey); }
std::string PendingAmount() { return engine::Settings::GetString(PPWidgetConfig::CashOutMoneyKey); }

bool RequestOnItsWay() {
    auto* f = Facade();
    return f && f->GetPendingCashOut("coin").has_value();
}

void SettleRequestOnItsWay() {
    const std::string id = engine::Settings::GetString(kOnItsWayKey);
    if (id.empty()) return;
    PPSDK::IKovPPAds* facade = Facade();
    if (!facade || facade->GetPendingCashOut("coin")) return;
    auto settled = facade->GetSettledCashOut("coin");
    if (!settled || settled->submissionId != id) {
        // Gone without an answer this screen can read: the stored request stays for the player.
        engine::Log::Warning("cash-out: the request on its way is no longer pending and its answer is unknown");
        return;
    }
    engine::Settings::DeleteKey(kOnItsWayKey);
    if (settled->accepted) {
        engine::Log::Info("cash-out: the request on its way was accepted as review " + settled->reviewId);
        engine::Settings::SetString(PPWidgetConfig::startReviewDateKey,
                                    UtcDateTime::FromUnixMillis(settled->timestamp * 1000).ToString());
        if (Vorelle::IEventOperation* scene = GI::EventCtrl())
            scene->PostEvent(std::make_shared<PPSDK::PPDLREvent::RefreshCashProgress>("coin"));
    } else {
        engine::Log::Warning("cash-out: the request on its way was refused: " + settled->message.substr(0, 120));
        engine::Settings::SetString(PPWidgetConfig::CashOutMoneyKey, "");
        Toast("Submit Fail " + settled->message);
    }
}

UIMonoBehaviour* OpenPanel(const std::string& path, const std::any& param) { return OpenPanel(nullptr, path, nullptr, param); }

UIMonoBehaviour* OpenPanel(engine::Owner owner, const std::string& path, UIMonoBehaviour::ClosedCallback callback,
                           const std::any& param) {
    auto prefab = PPSDK::PPUtility::LoadPrefab(path);
    if (!prefab) return nullptr;
    return UIManager::Instance().Create(std::move(owner), prefab, param, PanelMaskMode::Block, std::move(callback));
}

std::string RedeemedKey(const std::string& itemName) { return "paypal_" + itemName + "_key"; }

void MarkRedeemed(const PPSDK::KovItem& item) {
    // Stored as the float's text, as earlier builds stored it.
    engine::Settings::SetString(RedeemedKey(item.name), engine::FloatToText(item.price.ToFloat()));
    if (Vorelle::IEventOperation* scene = GI::EventCtrl())
        scene->PostEvent(std::make_shared<PPSDK::PPDLREvent::RefreshCashProgress>("Amazon"));
}

CashOutRequest::Start CashOutRequest::Redeem(const engine::Component* owner, const PPSDK::KovItem& item,
                                             Accepted accepted, Accepted booked) {
    if (*inFlight_) {
        engine::Log::Info("cash-out: the request is still on its way; tap ignored");
        return Start::InFlight;
    }
    const std::string mail = StoredMail();
    if (mail.empty()) {
        OpenPanel(PPWidgetConfig::PPBindMail);
        return Start::NoMail;
    }
    const Start started = Submit(owner, mail, false, std::move(accepted), {}, std::move(booked), &item);
    if (started == Start::Pending) {
        if (item.currency == "coin") OpenPanel(PPWidgetConfig::PPReviewProgress);
        else Toast(kOnItsWay);
    }
    return started;
}

CashOutRequest::Start CashOutRequest::Submit(const engine::Component* owner, const std::string& mail,
                                             bool startsReview, Accepted accepted, Failed failed,
                                             Accepted booked, const PPSDK::KovItem* item) {
    if (*inFlight_) {
        engine::Log::Info("cash-out: the request is still on its way; tap ignored");
        return Start::InFlight;
    }
    PPSDK::IKovPPAds* facade = Facade();
    if (!facade || facade->CurStatus() != PPSDK::KovStatus::KOV_OPEN) {
        engine::Log::Warning("cash-out: the redeem SDK is not open; nothing stored, nothing sent");
        Toast(kNotOpen);
        return Start::NotOpen;
    }
    // "CashOutMoneyKey" and the review panel are the PayPal cash's; another currency's request
    // is the SDK's record alone.
    const std::string currency = item ? item->currency : std::string("coin");
    const bool coin = currency == "coin";
    if (facade->GetPendingCashOut(currency)) {
        engine::Log::Info("cash-out: an earlier request awaits its answer; nothing sent");
        return Start::Pending;
    }
    facade->GetTargetItem("coin");
    // An item leaves with its price; the whole balance with the cents the SDK forms from the same
    // total a moment later.
    const std::string amount = (item ? item->price : facade->GetCashCents("coin")).Text();
    if (coin) engine::Settings::SetString(PPWidgetConfig::CashOutMoneyKey, amount);
    *inFlight_ = true;
    engine::Log::Info("cash-out: $" + amount + " for " + MaskMail(mail) + " sent for review");

    // The stored request follows the answer even when the screen is gone; the screen's own
    // part runs only while it lives.
    if (!accepted) accepted = [](const std::string&, int64_t) {};
    if (!failed) failed = [](long, const std::string&) {};
    auto flag = inFlight_;
    auto onAccepted = engine::Owned(owner, std::move(accepted));
    auto onFailed = engine::Owned(owner, std::move(failed));
    auto onAnswer =
        [flag, amount, startsReview, onAccepted, booked](const std::string& reviewId, int64_t timestamp) mutable {
            *flag = false;
            engine::Log::Info("cash-out: $" + amount + " accepted as review " + reviewId);
            if (booked) booked(reviewId, timestamp);
            if (!startsReview) return onAccepted(reviewId, timestamp);
            // The review start belongs to the request, not to the screen: the time is asked on
            // the scene's host and stored even when the screen is closed by then.
            GI::CoroutineMgr().StartCoroutine(PPSDK::PPUtility::GetSeverTime(
                [reviewId, timestamp, onAccepted](PPSDK::PPUtility::TimePoint utc) mutable {
                    engine::Settings::SetString(PPWidgetConfig::startReviewDateKey,
                                                UtcDateTime::FromTimePoint(utc).ToString());
                    onAccepted(reviewId, timestamp);
                }));
        };
    auto onFail =
        [flag, amount, coin, onFailed](long code, const std::string& message) mutable {
            *flag = false;
            if (code == PPSDK::ReviewCodes::REVIEW_UNKNOWN || code == PPSDK::ReviewCodes::REVIEW_PENDING) {
                // Remembered so the later answer of the resend can be matched to this request.
                if (PPSDK::IKovPPAds* f = Facade(); f && coin)
                    if (auto p = f->GetPendingCashOut("coin"))
                        engine::Settings::SetString(kOnItsWayKey, p->submissionId);
                // The SDK keeps the request and sends it again: it stays pending here too.
                engine::Log::Warning("cash-out: $" + amount + " has no definite answer yet (" + std::to_string(code) +
                                     "); kept pending");
                Toast(kOnItsWay);
            } else {
                if (coin) engine::Settings::SetString(PPWidgetConfig::CashOutMoneyKey, "");
                // The reason is the server's own text: clipped, it names no personal data.
                engine::Log::Warning("cash-out: $" + amount + " refused (" + std::to_string(code) +
                                     "): " + message.substr(0, 120));
                Toast("Submit Fail " + message);
            }
            onFailed(code, message);
        };
    if (item) facade->SendReviewByItem(engine::Owner::Process(), mail, mail, *item, std::move(onAnswer), std::move(onFail));
    else facade->SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", std::move(onAnswer), std::move(onFail));
    return Start::Sent;
}

}  // namespace cashout
