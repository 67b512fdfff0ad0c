/*
 * Builds and holds the one hub that joins the ad players and the cash facade. First use constructs
 * it, brings up the two SDK objects, then creates the players and the facade; an engine shutdown
 * drops it and the next use starts over. Status questions go to the facade when there is one and
 * to the redeem SDK otherwise, so CashOpen can answer without building a hub.
 */
#include "PPSDK/PPSDKHub.h"

#include "PPSDK/KovPPAds.h"
#include "ad_sdk/front/LumenSDK.h"
#include "platform/core/Engine.h"
#include "platform/core/GlobalSlot.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "redeem_sdk/KovApi.h"
#include "redeem_sdk/KovSdk.h"

namespace PPSDK {
namespace {

std::unique_ptr<PPSDKHub>& Slot() {
    static std::unique_ptr<PPSDKHub> hub;
    return hub;
}

// The facade's register call registers the game's; a test installs its own for one run.
engine::GlobalSlot<PPSDKHub::GameHooks> gameHooks("facade: game hooks",
                                                 PPSDKHub::GameHooks{[] { return false; }, [] {}});
const PPSDKHub::GameHooks& Hooks() {
    // Static, because the function returns a reference that must outlive the call.
    static const PPSDKHub::GameHooks none;
    const PPSDKHub::GameHooks* h = gameHooks.get();
    return h ? *h : none;
}

}  // namespace

PPSDKHub& PPSDKHub::Instance() {
    auto& slot = Slot();
    if (!slot) {
        slot.reset(new PPSDKHub());
        // The slot is filled before Load and Init run, so a nested Instance() call gets this
        // object and does not build a second one; Exists() is already true then.
        slot->Load();
        slot->Init();
    }
    return *slot;
}

bool PPSDKHub::Exists() { return static_cast<bool>(Slot()); }

void PPSDKHub::InstallReset() {
    // The players registered their listeners with this engine's adapter: a restarted engine
    // (tests) gets a fresh hub.
    engine::Engine::AddShutdownHook(engine::Owner::Process(), [] { Slot().reset(); });
}

PPSDKHub::PPSDKHub() = default;

void PPSDKHub::Load() {
    LumenSDKNS::EnsureFront();
    if (!KovNS::KovSdk::GetInstance() && !engine::Instantiate("Load/KovSdk"))
        engine::Log::Error("PPSDKHub: cannot create the redeem SDK object from \"Load/KovSdk\"");
}

void PPSDKHub::Init() {
    rewordAds = std::make_unique<OroLumenRewardAds>(this);
    intersAds = std::make_unique<OroLumenIntersAds>(this);
    bannerAds = std::make_unique<OroLumenBannerAds>(this);
    auto facade = std::make_shared<KovPPAds>(this);
    facade->Init();
    // Published after its Init, so until then PPAds is empty and CurStatus asks the SDK.
    PPAds = std::move(facade);
}

KovNS::KovStatus PPSDKHub::CurStatus() const {
    return PPAds ? PPAds->CurStatus() : KovNS::KovApi::GetKovStatus();
}

bool PPSDKHub::CashOpen() {
    if (Exists()) return Slot()->IsOpen();
    return KovNS::KovApi::GetKovStatus() == KovNS::KovStatus::KOV_OPEN;
}

void PPSDKHub::RegisterGameHooks(GameHooks hooks) { gameHooks.SetFallback(std::move(hooks)); }

void PPSDKHub::InstallGameHooks(GameHooks hooks) { gameHooks.Install(std::move(hooks)); }

bool PPSDKHub::PhonePrizeReached() {
    // Through the installed facade when there is one (what the screens see), else the SDK.
    const auto item = Exists() && Instance().PPAds
                          ? Instance().PPAds->GetKovItemByIndex(PPCurrencyCofig::iPhone12Pro, 0)
                          : KovNS::KovApi::GetKovItemByIndex(PPCurrencyCofig::iPhone12Pro, 0);
    if (!item) return false;
    // A count at the goal passes: with a value of 10, a count of 9 gives false and 10 goes on to
    // the next condition.
    for (const auto& condition : item->conditions)
        if (condition.GetNowValue() < condition.value) return false;
    return true;
}

bool PPSDKHub::IsHide() { return Hooks().isHide && Hooks().isHide(); }

void PPSDKHub::SetHide() {
    if (Hooks().setHide) Hooks().setHide();
}

}  // namespace PPSDK
