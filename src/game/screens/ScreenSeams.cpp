/*
 * Routes each request from the screens to an installed replacement when there is one, and
 * otherwise to the PPSDK or device layer. The replacements sit in one Installed object behind
 * Seams(), so assigning a fresh one restores every default at once. The choice is made at each
 * call, so an install or reset takes effect from the next request.
 */
#include "game/screens/ScreenSeams.h"

#include "game/GameLayer.h"

#include <algorithm>
#include <cctype>

#include "PPSDK/AdPlayers.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PlayADs.h"
#include "framework/boot/GI.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/vendor/DeviceBridge.h"
#include "services/IUIManager.h"

namespace {

// An empty member means that the default is used.
struct Installed {
    ScreenSeams::RewardedPlayer rewarded;
    std::optional<std::type_index> adEventType;
    std::function<bool()> cashOpen;
    std::function<std::string()> userId;
};

// Built on first use, so it does not depend on the order of static initialisation.
Installed& Seams() {
    static Installed s;
    return s;
}

}  // namespace

void InstallScreenSeamsReset() {
    // What a run installed ends with the engine; the next run starts from the defaults.
    engine::Engine::AddShutdownHook([] { Seams() = Installed{}; });
}

void ScreenSeams::InstallRewardedPlayer(RewardedPlayer player) { Seams().rewarded = std::move(player); }

void ScreenSeams::PlayRewarded(engine::GameObject* ppk, std::function<void()> onReward) {
    if (Seams().rewarded) {
        Seams().rewarded(ppk, std::move(onReward));
        return;
    }
    // A non-null ppk may already be destroyed, so both are tested before its component is read.
    auto* player = ppk && !ppk->destroyed() ? ppk->GetComponent<PPSDK::PlayADs>() : nullptr;
    if (player && !player->destroyed()) {
        player->PlayRewarded(std::move(onReward));
        return;
    }
    // onReward is dropped uncalled here, so no reward is given without a video.
    engine::Log::Warning("ScreenSeams: no ad controller on the \"PPK\" object");
    if (IUIManager* ui = GI::UIMgr()) ui->Alert("No ads!");
}

void ScreenSeams::InstallAdEventType(std::optional<std::type_index> type) { Seams().adEventType = type; }
// With nothing installed this still returns a type, never an empty optional.
std::optional<std::type_index> ScreenSeams::AdEventType() {
    if (Seams().adEventType) return Seams().adEventType;
    return std::type_index(typeid(PPSDK::ADEventBase));
}

void ScreenSeams::InstallCashOpen(std::function<bool()> source) { Seams().cashOpen = std::move(source); }

bool ScreenSeams::CashOpen() {
    if (Seams().cashOpen) return Seams().cashOpen();
    return PPSDK::PPSDKHub::CashOpen();
}

void ScreenSeams::InstallUserId(std::function<std::string()> source) { Seams().userId = std::move(source); }

std::string ScreenSeams::UserId() {
    if (Seams().userId) return Seams().userId();
    return ShortUserId(engine::vendor::DeviceBridge::DeviceUniqueId());
}

std::string ScreenSeams::ShortUserId(const std::string& deviceId) { return PPSDK::PPUtility::ShortUserId(deviceId); }

void ScreenSeams::Reset() { Seams() = Installed{}; }
