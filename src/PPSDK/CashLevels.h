#pragma once
// The level facts the game and the redeem SDK exchange, so the game never calls the SDK itself.
#include <optional>

namespace PPSDK {

class CashLevels {
public:
    // The player's current level, for the redeem SDK's level rules.
    static void SetLevel(int level);
    // Pictures to finish before the next cash prompt as the redeem configuration asks: the first
    // level pop rule met over the currencies in order, 3 for "LevelPP1", 5 for "LevelPP2".
    // Nothing without a configuration or without such a rule.
    static std::optional<int> NextPPCount();
    // How many pop rules of the loaded redeem configuration are for "WoodPP" (over every
    // currency); none while no configuration is loaded.
    static std::optional<int> WoodRuleCount();
};

}  // namespace PPSDK
