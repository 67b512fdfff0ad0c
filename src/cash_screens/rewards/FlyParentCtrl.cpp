/*
 * Counts physics time until the gift is due, shows it and then stands still until GetNextTime
 * clears needMove. FlyClick gets there through the ad controller, or directly when there is none.
 */
#include "cash_screens/rewards/FlyParentCtrl.h"

#include "PPSDK/PlayADs.h"
#include "PPSDK/PPType.h"
#include "platform/core/Log.h"
#include "platform/core/Owner.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/ui/widgets/Button.h"

engine::GameObject* FlyParentCtrl::Gift() const {
    return flyBtn && flyBtn->gameObject()->parent() ? flyBtn->gameObject()->parent() : nullptr;
}

void FlyParentCtrl::Awake() {
    if (!flyBtn) {
        engine::Log::Warning("FlyParentCtrl: no gift button; the gift never flies");
        return;
    }
    flyBtn->onClick.AddListener(this, [this] { FlyClick(); });
    if (engine::GameObject* gift = Gift()) gift->SetActive(false);
}

void FlyParentCtrl::FixedUpdate() {
    // While the gift is out no time is added, so the next interval starts from zero after the
    // reward flow.
    if (needMove || !flyBtn) return;
    timer += static_cast<double>(engine::Time::fixedDeltaTime());
    // A sum of many small steps can end a hair below 20; the tolerance keeps that from costing one
    // more step.
    if (timer + engine::Time::kEpsilon < kInterval) return;
    timer = 0;
    needMove = true;
    if (engine::GameObject* gift = Gift()) gift->SetActive(true);
}

void FlyParentCtrl::FlyClick() {
    auto* ads = PPKObj ? PPKObj->GetComponent<PPSDK::PlayADs>() : nullptr;
    if (!ads) {
        engine::Log::Warning("FlyParentCtrl: no ad controller for the gift's reward; the next gift comes anyway");
        // Without this call needMove would stay set and the clock would never run again.
        GetNextTime();
        return;
    }
    // The ad controller keeps the action until the flow ends; it runs only while this clock lives.
    ads->PlayNewAD(PPSDK::PPType::PP_PP, engine::Owned(this, [this] { GetNextTime(); }));
}

void FlyParentCtrl::GetNextTime() { needMove = false; }

REGISTER_COMPONENT(FlyParentCtrl, FIELD(flyBtn), FIELD(PPKObj))
