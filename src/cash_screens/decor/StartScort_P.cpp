/*
 * Keeps one start-scene tile current: a tip for the item at itemIndex and a line with the
 * remaining wallet time. Update rebuilds the tip first and stops there once timeOver is set, so
 * the tip stays live after the countdown is gone. HideTime, reached from Awake or from a click,
 * sets that flag, and nothing here clears it.
 */
#include "cash_screens/decor/StartScort_P.h"

#include <string>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "cash_screens/wallet/GetCutDownTime.h"
#include "cash_screens/wallet/WalletAction.h"
#include "framework/util/Utility.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

using PPSDK::PPWidgetConfig;

void StartScort_P::Awake() {
    if (itemBtn) itemBtn->onClick.AddListener(this, [this] { ClickItem(); });
    if (cash_screens::TargetReached() || cash_screens::RequestPending()) HideTime();
}

void StartScort_P::Start() {
    // A bad index is only logged; RefreshTip looks the item up again and leaves the text as it was
    // when there is none.
    if (!cash_screens::Item(PPSDK::PPCurrencyCofig::coin, itemIndex))
        engine::Log::Warning("not find item index:" + std::to_string(itemIndex));
    RefreshTip();
}

std::string StartScort_P::TipFor(const PPSDK::KovItem& item, int unmetConditions) {
    const std::string value = engine::MoneyDisplay(item.price, "", engine::MoneyStyle::Short);
    // "Immediately" only while nothing but the balance stands between the player and the item.
    if (unmetConditions > 0)
        return "collect " + value + " and meet " + cash_screens::ConditionCount(static_cast<size_t>(unmetConditions)) +
               " to redeem";
    return Vorelle::Utility::String::Format(kTipFormat, value);
}

void StartScort_P::RefreshTip() {
    if (!tipText) return;
    const auto item = cash_screens::Item(PPSDK::PPCurrencyCofig::coin, itemIndex);
    if (!item) return;
    // The counts the conditions ask are the first item's; a later tile's item has its own.
    const cash_screens::WalletFacts facts = cash_screens::ReadWalletFacts(PPSDK::PPCurrencyCofig::coin);
    // The item is matched by name. Any other tile passes 0 unmet conditions and so gets the
    // kTipFormat wording.
    const bool first = facts.first && facts.first->name == item->name;
    std::string tip = TipFor(*item, first ? facts.unmetConditions : 0);
    // This runs on every Update, so the text is assigned only when it differs.
    if (tipText->text != tip) tipText->text = std::move(tip);
}

void StartScort_P::Update() {
    // Bookings and a new day change what the first item still needs.
    RefreshTip();
    if (timeOver || !timeText) return;
    if (GetCutDownTime::Running()) ShowTimeLine(true);
    const int left = GetCutDownTime::LeftSeconds();
    timeText->text = left <= 0 ? "Collect to all" : cash_screens::CountdownText(left, kTimeFormat);
}

void StartScort_P::ClickItem() {
    if (!cash_screens::TargetReached() && !cash_screens::RequestPending()) {
        // Before the target the countdown line stays: the tip panel opens while time is left, the
        // wallet panel at zero.
        cash_screens::OpenPanel(GetCutDownTime::LeftSeconds() <= 0 ? PPWidgetConfig::PPWalletPanel
                                                                   : PPWidgetConfig::PPTipCash);
        return;
    }
    cash_screens::OpenPanel(PPWidgetConfig::PPWalletPanel);
    HideTime();
}

void StartScort_P::HideTime() {
    timeOver = true;
    ShowTimeLine(false);
}

void StartScort_P::ShowTimeLine(bool on) {
    if (!timeText) return;
    // The parent is switched so that the whole row goes with the text; a text without a parent
    // switches itself.
    engine::Transform* parent = timeText->transform().parent();
    engine::GameObject* line = parent ? parent->gameObject() : timeText->gameObject();
    if (line->activeSelf() != on) line->SetActive(on);
}

REGISTER_COMPONENT(StartScort_P, FIELD(timeText), FIELD(descText), FIELD(tipText), FIELD(itemBtn), FIELD(itemIndex))
