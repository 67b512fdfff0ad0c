#pragma once
// The game's cash port over the facade: the hub's status, the ad controller (PlayADs) on the
// object the game passes, ADEventBase after a watched video, the device's short id and the redeem
// configuration's level rules. RegisterPPSDKLayer registers the one instance.
#include "game/ports/CashPort.h"

namespace PPSDK {

class GameCashPort final : public CashPort {
public:
    bool IsOpen() override;
    void PlayRewarded(engine::GameObject* ppk, std::function<void()> onReward) override;
    void PlayCellReward(engine::GameObject* carrier, CellReward reward, std::function<void()> action) override;
    std::optional<std::type_index> AdEventType() override;
    std::string UserId() override;
    void SetLevel(int level) override;
    std::optional<int> NextPPCount() override;
    std::optional<int> WoodRuleCount() override;
    std::optional<int64_t> CashCents() override;

    static GameCashPort& Instance();
};

}  // namespace PPSDK
