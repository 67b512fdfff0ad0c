#include "cash_screens/CashScreenKit.h"

#include <ctime>

#include "PPSDK/CashItems.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "framework/boot/GI.h"
#include "framework/util/Utility.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "framework/ports/IUIManager.h"

namespace cash_screens {

PPSDK::IKovPPAds* Facade() { return PPSDK::PPSDKHub::Instance().PPAds.get(); }

std::optional<PPSDK::KovItem> Item(const std::string& currency, int index) {
    PPSDK::IKovPPAds* f = Facade();
    if (!f) return std::nullopt;
    return f->GetKovItemByIndex(currency, index);
}

std::optional<std::vector<PPSDK::KovItem>> Items(const std::string& currency) {
    PPSDK::IKovPPAds* f = Facade();
    if (!f) return std::nullopt;
    return f->GetAllItems(currency);
}

std::optional<PPSDK::KovItem> CashOutTarget() { return Item(PPSDK::PPCurrencyCofig::coin, 0); }

bool TargetReached() {
    const std::optional<PPSDK::KovItem> target = CashOutTarget();
    return target && CashCents(PPSDK::PPCurrencyCofig::coin) >= target->price;
}

CashOutState CashOut(const std::string& currency) {
    CashOutState st;
    PPSDK::IKovPPAds* f = Facade();
    if (!f) return st;
    if (auto p = f->GetPendingCashOut(currency)) {
        st.phase = CashOutState::Phase::OnItsWay;
        st.amount = p->amount;
        st.submissionId = p->submissionId;
        st.account = p->account;
        return st;
    }
    auto s = f->GetSettledCashOut(currency);
    if (!s) return st;
    st.amount = s->amount;
    st.submissionId = s->submissionId;
    st.reviewId = s->reviewId;
    st.account = s->account;
    st.acceptedAt = s->timestamp;
    st.decidedAt = s->decidedAt;
    st.returned = s->returned;
    st.forfeited = s->forfeited;
    st.seenOpen = s->seenOpen;
    if (!s->accepted) {
        st.phase = CashOutState::Phase::Refused;
        st.reason = s->message;
    } else if (s->verdict == PPSDK::Verdict::Approved) {
        st.phase = CashOutState::Phase::Approved;
    } else if (s->verdict == PPSDK::Verdict::Rejected) {
        st.phase = CashOutState::Phase::Rejected;
        st.reason = s->reason;
    } else {
        st.phase = CashOutState::Phase::InReview;
    }
    return st;
}

std::string CashOutState::AmountText() const { return "$" + (amount ? amount->Text() : std::string()); }

bool RequestPending() { return CashOut(PPSDK::PPCurrencyCofig::coin).Open(); }

std::string DateText(int64_t unixSeconds) {
    const int64_t local = unixSeconds + engine::Clock::LocalOffset().count();
    const auto t = static_cast<std::time_t>(local);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

engine::Cents RewardCents(float value) { return engine::Cents::FromFloat(value).value_or(engine::Cents()); }

engine::Cents CashCents(const std::string& currency) {
    PPSDK::IKovPPAds* f = Facade();
    return f ? f->GetCashCents(currency) : engine::Cents();
}

std::string CountdownText(int leftSeconds, const std::string& format) {
    return PPSDK::PPUtility::GetCutDownTimeStr(leftSeconds, format);
}

Progress ConditionProgress(int now, int target) {
    // Also keeps a zero target away from the division below when the count is 0 or more. A count
    // of 7 towards 5 shows 5/5 with a full bar; 3 towards 4 shows 3/4 with a fill of 0.75.
    if (now >= target) return Progress{target, target, 1.0f};
    return Progress{now, target, static_cast<float>(now) / static_cast<float>(target)};
}

std::string Progress::Text() const { return Vorelle::Utility::String::Format("{0}/{1}", shown, target); }

namespace {
// The three stars are fixed, so the log does not give away the length of the part.
std::string MaskPart(const std::string& part) { return part.empty() ? std::string("***") : part.substr(0, 1) + "***"; }
}  // namespace

std::string MaskMail(const std::string& mail) {
    const size_t at = mail.find('@');
    if (at == std::string::npos) return MaskPart(mail);
    const std::string domain = mail.substr(at + 1);
    const size_t dot = domain.rfind('.');
    if (dot == std::string::npos || dot == 0) return MaskPart(mail.substr(0, at)) + "@" + MaskPart(domain);
    // The top-level domain says nothing about the person.
    return MaskPart(mail.substr(0, at)) + "@" + MaskPart(domain.substr(0, dot)) + domain.substr(dot);
}

UIMonoBehaviour* OpenPanel(const std::string& path, const std::any& param, Asked asked) {
    return OpenPanel(nullptr, path, param, nullptr, asked);
}

UIMonoBehaviour* OpenPanel(engine::Owner owner, const std::string& path, const std::any& param,
                           UIMonoBehaviour::ClosedCallback callback, Asked asked) {
    IUIManager* ui = GI::UIMgr();
    if (!ui) {
        engine::Log::Warning("cash screens: no panel manager to open " + path);
        return nullptr;
    }
    // Missing or unreadable: either way the player cannot have it.
    PanelTemplate prefab = PPSDK::PPUtility::HasPrefab(path) ? PPSDK::PPUtility::LoadPrefab(path) : nullptr;
    if (!prefab) {
        engine::Log::Warning("cash screens: the panel " + path + " is not available");
        if (asked == Asked::Player) ui->Alert("Not available yet");
        return nullptr;
    }
    return ui->Create(std::move(owner), prefab, param, PanelMaskMode::Block, std::move(callback));
}

void Toast(const std::string& message) {
    if (IUIManager* ui = GI::UIMgr()) ui->Alert(message);
}

void SceneListener::Add(std::type_index type, const void* owner, std::function<void(Vorelle::BaseEvent&)> fn) {
    // A listener holds one handler at most; a second Add replaces the first, even when the event
    // class differs.
    Remove();
    scene_ = GI::EventCtrl();
    // type_ is still unset here, so a later Remove or the destructor has nothing to undo.
    if (!scene_) {
        engine::Log::Warning("cash screens: no current scene to listen on");
        return;
    }
    type_ = type;
    handler_ = Vorelle::EventHandler::Bind(owner, "OnSceneEvent", std::move(fn));
    scene_->AddEvent(*type_, handler_);
}

void SceneListener::Remove() {
    if (!type_) return;
    // The stored pointer is only compared until it proves to be the current scene, since an
    // earlier scene may already be destroyed. GI is asked for the scene only while it is
    // initialized, which matters when a listener is destroyed during shutdown.
    if (scene_ && GI::Initialized() && GI::EventCtrl() == scene_) scene_->RemoveEvent(*type_, handler_);
    // Clearing the type makes a repeated Remove harmless, such as the destructor's after an
    // explicit one.
    type_.reset();
    scene_ = nullptr;
}

}  // namespace cash_screens
