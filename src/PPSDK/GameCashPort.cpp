/*
 * Answers the game's cash questions by passing them to the hub, the level rules or the PlayADs
 * component on an object the game hands in. Where an answer or a controller is absent, the caller
 * gets an empty optional, an alert or its plain action rather than an error.
 */
#include "PPSDK/GameCashPort.h"

#include "PPSDK/AdPlayers.h"
#include "PPSDK/CashLevels.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PlayADs.h"
#include "framework/boot/GI.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "framework/ports/IUIManager.h"

namespace PPSDK {

namespace {
// A null or destroyed carrier, one without PlayADs and a destroyed PlayADs all give null, so
// callers test one result.
PlayADs* ControllerOn(engine::GameObject* carrier) {
    auto* player = carrier && !carrier->destroyed() ? carrier->GetComponent<PlayADs>() : nullptr;
    return player && !player->destroyed() ? player : nullptr;
}
}  // namespace

GameCashPort& GameCashPort::Instance() {
    static GameCashPort port;
    return port;
}

bool GameCashPort::IsOpen() { return PPSDKHub::CashOpen(); }

void GameCashPort::PlayRewarded(engine::GameObject* ppk, std::function<void()> onReward) {
    if (PlayADs* player = ControllerOn(ppk)) {
        player->PlayRewarded(std::move(onReward));
        return;
    }
    engine::Log::Warning("CashPort: no ad controller on the \"PPK\" object");
    // onReward is dropped here: no video was shown, so nothing is granted.
    if (IUIManager* ui = GI::UIMgr()) ui->Alert("No ads!");
}

void GameCashPort::PlayCellReward(engine::GameObject* carrier, CellReward reward, std::function<void()> action) {
    if (PlayADs* player = ControllerOn(carrier)) {
        player->PlayNewAD(reward == CellReward::PayPal ? PPType::PP_PP : PPType::PP_Am, std::move(action));
        return;
    }
    engine::Log::Warning("CashPort: no ad controller on " + (carrier ? carrier->name() : std::string("(none)")) +
                         "; going on without the reward");
    // Unlike in PlayRewarded, the action still runs, so the caller's flow goes on without an ad.
    if (action) action();
}

std::optional<std::type_index> GameCashPort::AdEventType() { return std::type_index(typeid(ADEventBase)); }

std::string GameCashPort::UserId() { return PPUtility::GetUserId(); }

void GameCashPort::SetLevel(int level) { CashLevels::SetLevel(level); }

std::optional<int> GameCashPort::NextPPCount() { return CashLevels::NextPPCount(); }

std::optional<int> GameCashPort::WoodRuleCount() { return CashLevels::WoodRuleCount(); }

std::optional<int64_t> GameCashPort::CashCents() {
    // An empty result means there is no balance to read, which is different from a balance of 0
    // cents.
    if (!PPSDKHub::CashOpen()) return std::nullopt;
    PPSDKHub& hub = PPSDKHub::Instance();
    if (!hub.PPAds) return std::nullopt;
    return hub.PPAds->GetCashCents("coin").count();
}

}  // namespace PPSDK
