#include "cash_screens/cashout/Cond_p.h"

#include <algorithm>

#include "PPSDK/CashItems.h"
#include "cash_screens/CashScreenKit.h"
#include "framework/util/Utility.h"
#include "platform/core/Registry.h"

void Cond_p::SetItemData(int index, const PPSDK::KovItemCondition& condition) {
    const cash_screens::Progress p =
        cash_screens::ConditionProgress(PPSDK::CashItems::GetNowValue(condition), condition.value);
    if (progressSlider) progressSlider->SetValue(p.fill);
    if (progressText) progressText->text = p.Text();
    met_ = p.fill >= 1.0f;
    if (index >= 3 || !contentText) return;
    const char* format = nullptr;
    if (condition.name == "cp_level") format = kPuzzleFormat;
    else if (condition.name == "active_day") format = kLoginFormat;
    else if (condition.name == "show_ad_number") format = kVideoFormat;
    if (format) contentText->text = Vorelle::Utility::String::Format(format, condition.value);
}

void Cond_p::SetBalanceData(engine::Cents balance, engine::Cents target) {
    met_ = balance >= target;
    const double fill = met_ || target.count() <= 0
                            ? 1.0
                            : static_cast<double>(std::max<int64_t>(balance.count(), 0)) / static_cast<double>(target.count());
    if (progressSlider) progressSlider->SetValue(static_cast<float>(fill));
    if (progressText) progressText->text = engine::MoneyDisplay(balance) + " / " + engine::MoneyDisplay(target);
    if (contentText) contentText->text = kBalanceText;
}

REGISTER_COMPONENT(Cond_p, FIELD(progressSlider), FIELD(contentText), FIELD(progressText))
