#pragma once
// The single service hub of the cash and ads layer: it brings up the two SDK objects and owns
// the three ad players and the cash facade. The game's own state it needs (the phone prize's
// "hide" flag) is installed by the game, which sits above this layer.
#include <functional>
#include <memory>
#include <string>

#include "PPSDK/AdPlayers.h"
#include "PPSDK/IKovPPAds.h"
#include "redeem_sdk/KovTypes.h"

namespace PPSDK {

struct PPCurrencyCofig {
    static constexpr const char* coin = "coin";
    static constexpr const char* diamond = "diamond";
    static constexpr const char* amazon = "Amazon";
    static constexpr const char* iPhone12Pro = "iPhone12Pro";
};

class PPSDKHub {
public:
    static constexpr const char* kBgm = "BGMPiano01.mp3";

    std::string version = "6.3.3.0";
    std::unique_ptr<OroLumenRewardAds> rewordAds;
    std::unique_ptr<OroLumenIntersAds> intersAds;
    std::unique_ptr<OroLumenBannerAds> bannerAds;
    // The cash facade (a KovPPAds; tests may put their own in). Status reads the redeem SDK when
    // the slot is empty.
    std::shared_ptr<IKovPPAds> PPAds;
    // Raised once, by the facade, when the redeem SDK opens / fails to open. Set by the loading
    // screen; whoever sets one must clear it before it goes away.
    std::function<void()> InitPPComplated;
    std::function<void()> InitFailed;

    // Built on first use; dropped when the engine shuts down (tests), rebuilt on the next use.
    static PPSDKHub& Instance();
    static bool Exists();
    // Drops the hub when the engine shuts down; installed by the facade's register call.
    static void InstallReset();

    // The facade's status, or the redeem SDK's when no facade is installed.
    KovNS::KovStatus CurStatus() const;
    bool IsOpen() const { return CurStatus() == KovNS::KovStatus::KOV_OPEN; }
    // Still waiting for the server's first configuration answer.
    bool IsStarting() const { return CurStatus() == KovNS::KovStatus::INITING; }
    // The same, without building the hub.
    static bool CashOpen();

    // The game's "phone prize goal reached" flag (its data manager); unset reads false.
    struct GameHooks {
        std::function<bool()> isHide;
        std::function<void()> setHide;
        explicit operator bool() const { return isHide || setHide; }
    };
    // The facade's register call registers the game's data manager; a test installs its own for
    // one engine run (empty hooks put back the registered ones).
    static void RegisterGameHooks(GameHooks hooks);
    static void InstallGameHooks(GameHooks hooks);
    static bool IsHide();
    static void SetHide();
    // True when every condition of the phone prize's first item is reached (an item without
    // conditions counts as reached); false when the redeem SDK has no such item.
    static bool PhonePrizeReached();

private:
    PPSDKHub();
    void Load();
    void Init();
};

}  // namespace PPSDK
