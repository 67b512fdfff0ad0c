#include "cash_screens/cashout/ReviewPro_P.h"

#include <algorithm>
#include <cmath>

#include "PPSDK/PPUtility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/cashout/CashOutFlow.h"
#include "platform/core/UtcDateTime.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

using PPSDK::PPWidgetConfig;

void ReviewPro_P::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { Close(); });
}

void ReviewPro_P::Start() {
    if (progressNode) progressNode->SetActive(false);
    if (progressImage) progressImage->fillAmount = 0;
    Begin();
}

void ReviewPro_P::Begin() {
    cashout::SettleRequestOnItsWay();
    if (MoneyUnitText) MoneyUnitText->text = "$" + cashout::PendingAmount();
    onItsWay_ = cashout::RequestOnItsWay();
    if (onItsWay_) {
        // No acceptance time yet: the SDK keeps sending the request until it is answered.
        if (progressText) progressText->text = cashout::CashOutRequest::kOnItsWay;
        return;
    }
    const std::string stored = engine::Settings::GetString(PPWidgetConfig::startReviewDateKey);
    if (stored.empty()) {
        engine::Log::Info("+++++++++startReiew:");
        return;
    }
    auto start = UtcDateTime::Parse(stored);
    if (!start) {
        engine::Log::Warning("review: the stored start time cannot be read; only the amount is shown");
        return;
    }
    StartCoroutine(PPSDK::PPUtility::GetSeverTime([this, begun = *start](PPSDK::PPUtility::TimePoint utc) {
        // Bounded like the wallet's: a start after now counts as now, one decades ago as long over.
        const double elapsed = std::clamp(UtcDateTime::FromTimePoint(utc).SecondsSince(begun), 0.0, 1073741824.0);
        curTime = static_cast<int>(std::llround(elapsed));
        leaveTimeReview = PPWidgetConfig::TotalReviewTime - curTime;
        timer = 1;
        counting_ = true;
        Refresh();
    }));
}

void ReviewPro_P::Update() {
    const float dt = engine::Time::deltaTime();
    if (onItsWay_) {
        pendingCheck_ += dt;
        if (pendingCheck_ >= 1) {
            pendingCheck_ = 0;
            if (!cashout::RequestOnItsWay()) Begin();
        }
        return;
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
        if (progressText) progressText->text = kCompleted;
        if (progressNode) progressNode->SetActive(true);
        if (progressImage) progressImage->fillAmount = 1;
        if (NeedColor) NeedColor->color = engine::Color{0.5176471f, 0.3137255f, 0.16078432f, 1.0f};
        return;
    }
    if (progressImage)
        progressImage->fillAmount = static_cast<float>(curTime) / static_cast<float>(PPWidgetConfig::TotalReviewTime);
    if (progressText) progressText->text = PPSDK::PPUtility::GetCutDownTimeStr(leaveTimeReview, kWithin);
}

REGISTER_COMPONENT(ReviewPro_P, FIELD(closeBtn), FIELD(progressNode), FIELD(progressImage), FIELD(progressText),
                   FIELD(NeedColor), FIELD(MoneyUnitText))
