#pragma once
// Where the level-win panels meet the cash layer. While it is open, a finished picture goes on to
// the reward boxes instead of the win panel's own buttons. The reward-box screens come with the
// cash layer, which installs its status check here; until then the layer reads closed and the
// panels take the plain path.
#include <functional>

class WinCashLayer {
public:
    static constexpr const char* kBoxRewardPath = "PPPrefabs/PPBoxReward";
    static constexpr int kBoxKeyCount = 3;

    // True while the cash layer is open (the redeem SDK's KOV_OPEN); empty = closed. Engine::Shutdown
    // clears it, so each engine run installs its own.
    static void InstallOpen(std::function<bool()> isOpen);
    static bool IsOpen();
};
