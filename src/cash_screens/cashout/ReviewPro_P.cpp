#include "cash_screens/cashout/ReviewPro_P.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/cashout/CashOutFlow.h"
#include "framework/boot/GI.h"
#include "framework/util/Utility.h"
#include "platform/core/UtcDateTime.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

using PPSDK::PPWidgetConfig;
using Phase = cash_screens::CashOutState::Phase;

namespace {
const engine::Color kReviewPaidColor{0.5176471f, 0.3137255f, 0.16078432f, 1.0f};

std::string ReviewText(std::string format, const std::string& a, const std::string& b = {}) {
    if (auto at = format.find("{0}"); at != std::string::npos) format.replace(at, 3, a);
    if (auto at = format.find("{1}"); at != std::string::npos) format.replace(at, 3, b);
    return format;
}
}  // namespace

void ReviewPro_P::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { Close(); });
}

void ReviewPro_P::Start() {
    if (progressNode) progressNode->SetActive(false);
    if (progressImage) progressImage->fillAmount = 0;
    // The verdict may be waiting on the server: asked now, shown when the record changes.
    if (PPSDK::IKovPPAds* f = cashout::Facade()) f->AskReviewStatus();
    Show();
}

void ReviewPro_P::Done(bool shown, const std::string& text, bool tick) {
    if (progressNode) progressNode->SetActive(shown);
    if (doneCheck) doneCheck->SetActive(tick);
    if (!doneText) return;
    doneText->text = text;
    // Without the tick the line takes the whole row, centred.
    engine::Transform& t = doneText->gameObject()->transform();
    if (doneSize_.x == 0) {
        donePosition_ = t.anchoredPosition();
        doneSize_ = t.sizeDelta();
    }
    const float tickRoom = std::max(0.0f, donePosition_.x);
    t.SetAnchoredPosition(tick ? donePosition_ : engine::Vec2{0, donePosition_.y});
    t.SetSizeDelta(tick ? doneSize_ : engine::Vec2{doneSize_.x + 2 * tickRoom + 60, doneSize_.y});
}

void ReviewPro_P::Show() {
    const Phase was = state_.phase;
    state_ = cash_screens::CashOut(PPSDK::PPCurrencyCofig::coin);
    counting_ = false;
    if (MoneyUnitText) MoneyUnitText->text = state_.AmountText();
    switch (state_.phase) {
        case Phase::OnItsWay:
            // No acceptance time yet: the SDK keeps sending the request until it is answered.
            if (progressText) progressText->text = cashout::CashOutRequest::kOnItsWay;
            return;
        case Phase::Approved:
        case Phase::Rejected:
            // Heard while the panel is up: what went back shows on the balance labels too.
            if (was == Phase::InReview && state_.returned.count() > 0)
                if (Vorelle::IEventOperation* scene = GI::EventCtrl())
                    scene->PostEvent(std::make_shared<PPSDK::PPDLREvent::RefreshCashProgress>("coin"));
            ShowVerdict();
            return;
        case Phase::Refused:
            // Refused by the server when a resend was finally answered: the player hears it here.
            if (was == Phase::OnItsWay) cash_screens::Toast("Submit Fail " + state_.reason);
            [[fallthrough]];
        case Phase::None:
            engine::Log::Info("+++++++++startReiew:");
            return;
        case Phase::InReview:
            break;
    }
    if (state_.acceptedAt <= 0) {
        engine::Log::Info("+++++++++startReiew:");
        return;
    }
    const UtcDateTime begun = UtcDateTime::FromUnixMillis(state_.acceptedAt * 1000);
    StartCoroutine(PPSDK::PPUtility::GetSeverTime([this, begun](PPSDK::PPUtility::TimePoint utc) {
        if (state_.phase != Phase::InReview) return;
        // Bounded like the wallet's: a start after now counts as now, one decades ago as long over.
        const double elapsed = std::clamp(UtcDateTime::FromTimePoint(utc).SecondsSince(begun), 0.0, 1073741824.0);
        curTime = static_cast<int>(std::llround(elapsed));
        leaveTimeReview = PPWidgetConfig::TotalReviewTime - curTime;
        timer = 1;
        counting_ = true;
        Refresh();
    }));
}

void ReviewPro_P::ShowVerdict() {
    if (progressImage) progressImage->fillAmount = 1;
    const std::string day = state_.decidedAt > 0 ? cash_screens::DateText(state_.decidedAt) : std::string();
    if (state_.phase == Phase::Approved) {
        if (progressText) progressText->text = day.empty() ? std::string(kApproved) : ReviewText(kApprovedOn, day);
        Done(true, state_.account.empty() ? std::string(kOnItsWayDone) : ReviewText(kPaidTo, state_.account), true);
        if (NeedColor) {
            NeedColor->text = kPaidStep;
            NeedColor->color = kReviewPaidColor;
        }
        return;
    }
    if (progressImage) progressImage->fillAmount = 0;
    if (progressText) progressText->text = state_.reason.empty() ? std::string("Not approved") : ReviewText(kRejected, state_.reason);
    Done(true, state_.returned.count() > 0 ? ReviewText(kReturned, "$" + state_.returned.Text()) : std::string(kForfeited),
         false);
}

void ReviewPro_P::Update() {
    const float dt = engine::Time::deltaTime();
    // The record changes under the panel when an answer or a verdict arrives.
    if (state_.phase == Phase::OnItsWay || state_.phase == Phase::InReview) {
        recheck_ += dt;
        if (recheck_ >= 1) {
            recheck_ = 0;
            const cash_screens::CashOutState now = cash_screens::CashOut(PPSDK::PPCurrencyCofig::coin);
            if (now.phase != state_.phase || now.submissionId != state_.submissionId) {
                Show();
                return;
            }
        }
    }
    if (!counting_ || leaveTimeReview < 0) return;
    timer -= dt;
    if (timer <= 0) {
        leaveTimeReview -= 1;
        curTime += 1;
        if (leaveTimeReview >= 0) Refresh();
        timer = 1;
    }
}

void ReviewPro_P::Refresh() {
    if (leaveTimeReview <= 0) {
        if (progressImage) progressImage->fillAmount = 1;
        // A server that answers on reviews said this one is still open: it is not completed.
        if (state_.seenOpen) {
            if (progressText) progressText->text = kStillOpen;
            return;
        }
        if (progressText) progressText->text = kCompleted;
        if (progressNode) progressNode->SetActive(true);
        if (NeedColor) NeedColor->color = kReviewPaidColor;
        return;
    }
    if (progressImage)
        progressImage->fillAmount = static_cast<float>(curTime) / static_cast<float>(PPWidgetConfig::TotalReviewTime);
    if (progressText) progressText->text = PPSDK::PPUtility::GetCutDownTimeStr(leaveTimeReview, kWithin);
}

REGISTER_COMPONENT(ReviewPro_P, FIELD(closeBtn), FIELD(progressNode), FIELD(progressImage), FIELD(progressText),
                   FIELD(NeedColor), FIELD(MoneyUnitText), FIELD(doneText), FIELD(doneCheck))
