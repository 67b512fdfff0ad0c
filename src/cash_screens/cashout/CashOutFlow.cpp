/*
 * Carries a cash-out from a tap to the redeem SDK and its answer back to the screen. Redeem checks
 * for a bound mail, calls Submit, and shows the review panel or a toast if an earlier request is
 * still open. Submit checks its own in-flight flag, then the SDK state, then the recorded cash-out
 * of the currency, and only then sends. The answer callbacks share the flag, so it can outlive the
 * request object.
 */
#include "cash_screens/cashout/CashOutFlow.h"

#include <memory>

#include "PPSDK/CashItems.h"
#include "cash_screens/CashScreenKit.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "framework/boot/GI.h"
#include "framework/tasks/ICoroutineManager.h"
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
std::string PendingAmount() {
    const cash_screens::CashOutState st = cash_screens::CashOut(PPSDK::PPCurrencyCofig::coin);
    return st.Open() && st.amount ? st.amount->Text() : std::string();
}

bool RequestOnItsWay() {
    return cash_screens::CashOut(PPSDK::PPCurrencyCofig::coin).phase == cash_screens::CashOutState::Phase::OnItsWay;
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
    // The mark is stored before the event goes out, so a listener that reads it finds the new
    // value.
    if (Vorelle::IEventOperation* scene = GI::EventCtrl())
        scene->PostEvent(std::make_shared<PPSDK::PPDLREvent::RefreshCashProgress>("Amazon"));
}

CashOutRequest::Start CashOutRequest::Redeem(const engine::Component* owner, const PPSDK::KovItem& item,
                                             Accepted accepted, Accepted booked) {
    // Comes before the mail check, so a repeated tap during a request never opens the mail panel.
    if (*inFlight_) {
        engine::Log::Info("cash-out: the request is still on its way; tap ignored");
        return Start::InFlight;
    }
    const std::string mail = StoredMail();
    if (mail.empty()) {
        OpenPanel(PPWidgetConfig::PPBindMail);
        return Start::NoMail;
    }
    const Start started = Submit(owner, mail, std::move(accepted), {}, std::move(booked), &item);
    // Pending means this tap sent nothing; after Sent, the callbacks decide what the player sees.
    if (started == Start::Pending) {
        if (item.currency == "coin") OpenPanel(PPWidgetConfig::PPReviewProgress);
        else Toast(kOnItsWay);
    }
    return started;
}

CashOutRequest::Start CashOutRequest::Submit(const engine::Component* owner, const std::string& mail,
                                             Accepted accepted, Failed failed, Accepted booked,
                                             const PPSDK::KovItem* item) {
    if (*inFlight_) {
        engine::Log::Info("cash-out: the request is still on its way; tap ignored");
        return Start::InFlight;
    }
    PPSDK::IKovPPAds* facade = Facade();
    if (!facade || facade->CurStatus() != PPSDK::KovStatus::KOV_OPEN) {
        engine::Log::Warning("cash-out: the redeem SDK is not open; nothing sent");
        Toast(kNotOpen);
        return Start::NotOpen;
    }
    const std::string currency = item ? item->currency : std::string("coin");
    // The flag covers this object only; the SDK's record also shows a cash-out sent from another
    // screen.
    if (cash_screens::CashOut(currency).Open()) {
        engine::Log::Info("cash-out: an earlier request awaits its answer or verdict; nothing sent");
        return Start::Pending;
    }
    facade->GetTargetItem("coin");
    // An item leaves with its price; the whole balance with the cents the SDK forms from the same
    // total a moment later.
    const std::string amount = (item ? item->price : facade->GetCashCents("coin")).Text();
    *inFlight_ = true;
    engine::Log::Info("cash-out: $" + amount + " for " + MaskMail(mail) + " sent for review");

    // The SDK's record follows the answer even when the screen is gone; the screen's own part
    // runs only while it lives.
    if (!accepted) accepted = [](const std::string&, int64_t) {};
    if (!failed) failed = [](long, const std::string&) {};
    // Copies the shared pointer, not the bool, so a late answer still has a valid flag to clear.
    auto flag = inFlight_;
    auto onAccepted = engine::Owned(owner, std::move(accepted));
    auto onFailed = engine::Owned(owner, std::move(failed));
    // The flag is cleared first, so a callback may submit again. Then booked runs ahead of the
    // screen's part, so whatever it stores is in place when the screen reacts.
    auto onAnswer = [flag, amount, onAccepted, booked](const std::string& reviewId, int64_t timestamp) mutable {
        *flag = false;
        engine::Log::Info("cash-out: $" + amount + " accepted as review " + reviewId);
        if (booked) booked(reviewId, timestamp);
        onAccepted(reviewId, timestamp);
    };
    auto onFail = [flag, amount, onFailed](long code, const std::string& message) mutable {
        *flag = false;
        // These three codes are not a refusal, so the player gets the on-its-way toast. The failed
        // callback runs for them as well and has to tell the codes apart itself.
        if (code == PPSDK::ReviewCodes::REVIEW_UNKNOWN || code == PPSDK::ReviewCodes::REVIEW_PENDING ||
            code == PPSDK::ReviewCodes::REVIEW_OPEN) {
            // The SDK keeps the request and sends it again (or an earlier one is still open).
            engine::Log::Warning("cash-out: $" + amount + " has no definite answer yet (" + std::to_string(code) +
                                 "); kept pending");
            Toast(kOnItsWay);
        } else {
            // The reason is the server's own text: clipped, it names no personal data.
            engine::Log::Warning("cash-out: $" + amount + " refused (" + std::to_string(code) +
                                 "): " + message.substr(0, 120));
            Toast("Submit Fail " + message);
        }
        onFailed(code, message);
    };
    // The send belongs to the process, so closing the screen does not drop the answer; owner
    // guards only the two wrapped callbacks.
    if (item) facade->SendReviewByItem(engine::Owner::Process(), mail, mail, *item, std::move(onAnswer), std::move(onFail));
    else facade->SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", std::move(onAnswer), std::move(onFail));
    return Start::Sent;
}

}  // namespace cashout
