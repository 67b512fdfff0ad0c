/*
 * Runs one check from Start and from the ad event, which is listened to from Awake until
 * OnDestroy.
 */
#include "game/screens/HideWood.h"

#include "game/data/DataManager.h"
#include "platform/core/Registry.h"

void HideWood::Awake() { adEvent_.Add(this, [this] { Check(); }); }

void HideWood::Start() { Check(); }

void HideWood::OnDestroy() { adEvent_.Remove(); }

void HideWood::Check() {
    if (DataManager::Instance().IsHide) gameObject()->SetActive(false);
}

REGISTER_COMPONENT(HideWood)
