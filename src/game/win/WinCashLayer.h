#pragma once
// Where the level-win panels meet the cash layer. While it is open, a finished picture goes on to
// the reward boxes instead of the win panel's own buttons. The status is the cash facade's
// (KOV_OPEN); a test may install its own.
#include <functional>

class WinCashLayer {
public:
    static constexpr const char* kBoxRewardPath = "PPPrefabs/PPBoxReward";
    static constexpr int kBoxKeyCount = 3;

    // Replaces the status check; empty = the cash facade's. Engine::Shutdown clears it, so each
    // engine run installs its own.
    static void InstallOpen(std::function<bool()> isOpen);
    static bool IsOpen();
};
