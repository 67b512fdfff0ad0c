/*
 * Shows how far the player is toward the first condition of the first phone-prize item, and opens
 * the reward list on a click. Awake subscribes to ADEventBase and fills the widgets once; later
 * events read item and value afresh, so no count is kept here.
 */
#include "cash_screens/decor/TruthScort_P.h"

#include "PPSDK/AdPlayer.h"
#include "PPSDK/CashItems.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "framework/util/Utility.h"
#include "platform/core/Registry.h"

void TruthScort_P::Awake() {
    if (itemBtn) itemBtn->onClick.AddListener(this, [this] { ClickItem(); });
    adEvent_.Add<PPSDK::ADEventBase>(this, [this](PPSDK::ADEventBase& e) { HideObj(e); });
    Refresh();
}

// The handler captures this, so the subscription must end with the component.
void TruthScort_P::OnDestroy() { adEvent_.Remove(); }

void TruthScort_P::HideObj(PPSDK::ADEventBase&) { Refresh(); }

void TruthScort_P::Refresh() {
    const auto item = cash_screens::Item(PPSDK::PPCurrencyCofig::iPhone12Pro, 0);
    // With no item or no condition the widgets keep their old content; front() needs a non-empty
    // list.
    if (!item || item->conditions.empty()) return;
    const PPSDK::KovItemCondition& first = item->conditions.front();
    const cash_screens::Progress p = cash_screens::ConditionProgress(PPSDK::CashItems::GetNowValue(first), first.value);
    if (progressText) progressText->text = p.Text();
    if (progressSlider) progressSlider->SetValue(p.fill);
    if (conditionText) conditionText->text = Vorelle::Utility::String::Format(kConditionFormat, first.value);
}

void TruthScort_P::ClickItem() { cash_screens::OpenPanel(PPSDK::PPWidgetConfig::PPTruthRewardList); }

REGISTER_COMPONENT(TruthScort_P, FIELD(progressText), FIELD(conditionText), FIELD(progressSlider), FIELD(itemBtn))
