/*
 * Turns a condition and the player's count into a slider fraction, a count/target text and, for
 * the condition names it knows, a sentence. SetItemData looks the count up and hands it to Show,
 * which writes the widgets.
 */
#include "cash_screens/Cond_p.h"

#include "cash_screens/CashOutFlow.h"
#include "platform/core/Registry.h"

namespace {
std::string Fill(const char* format, int value) {
    std::string s = format;
    const size_t at = s.find("{0}");
    // Replaces the first {0} only; a format without one comes back as it is.
    if (at != std::string::npos) s.replace(at, 3, std::to_string(value));
    return s;
}
}  // namespace

void Cond_p::SetItemData(int i, const KovNS::KovItemCondition& condition) {
    PPSDK::IKovPPAds* facade = cashout::Facade();
    Show(i, condition.name, facade ? facade->GetNowValue(condition) : 0, condition.value);
}

void Cond_p::Show(int i, const std::string& name, int now, int target) {
    // 3 of 10 puts the slider at 0.3 and reads 3/10; 12 of 10 fills it and reads 10/10.
    if (now < target) {
        if (progressSlider) progressSlider->SetValueWithoutNotify(static_cast<float>(now) / static_cast<float>(target));
        if (progressText) progressText->text = std::to_string(now) + "/" + std::to_string(target);
    } else {
        // Met, including a target of 0.
        if (progressSlider) progressSlider->SetValueWithoutNotify(1);
        if (progressText) progressText->text = std::to_string(target) + "/" + std::to_string(target);
    }
    if (i >= 3) return;
    const char* format = nullptr;
    if (name == "cp_level") format = kPuzzles;
    else if (name == "active_day") format = kLogin;
    else if (name == "show_ad_number") format = kVideos;
    if (format && contentText) contentText->text = Fill(format, target);
}

REGISTER_COMPONENT(Cond_p, FIELD(progressSlider), FIELD(contentText), FIELD(progressText))
