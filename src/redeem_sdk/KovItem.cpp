/*
 * Checks a store item against the player's present state: GetNowValue reads a count from the SDK's
 * achievement manager, and CanBuy and UnmetCondition both compare it with the required minimum.
 */
#include "redeem_sdk/KovItem.h"

#include "redeem_sdk/KovAchievementManager.h"
#include "redeem_sdk/KovSdk.h"

namespace KovNS {

int KovItemCondition::GetNowValue() const {
    KovSdk* sdk = KovSdk::GetInstance();
    if (!sdk || !sdk->achievementManager) return 0;
    const KovAchievementManager& am = *sdk->achievementManager;
    if (name == KovAchievementManager::ACTIVE_DAY) return am.GetActiveDay();
    if (name == KovAchievementManager::CP_LEVEL) return am.GetLevel();
    if (name == KovAchievementManager::SHOW_AD_NUMBER) return am.GetShowAdNumber();
    // A name outside the three counts as 0, so a condition on it with value 1 fails for good,
    // while one with value 0 holds.
    return 0;
}

bool KovItem::CanBuy() const {
    KovSdk* sdk = KovSdk::GetInstance();
    const engine::Cents cash = sdk && sdk->achievementManager ? sdk->achievementManager->GetCashCents(currency) : engine::Cents();
    if (cash < price) return false;
    for (const KovItemCondition& c : conditions)
        if (c.GetNowValue() < c.value) return false;
    return true;
}

std::string KovItem::UnmetCondition() const {
    for (const KovItemCondition& c : conditions) {
        const int now = c.GetNowValue();
        if (now < c.value)
            return "condition " + c.name + " not met (" + std::to_string(now) + " of " + std::to_string(c.value) + ")";
    }
    return "";
}

}  // namespace KovNS
