#pragma once
// Where the board meets the cash layer: whether it is open (ScreenSeams::CashOpen unless a status
// is installed here) and the reward of a fixed cash cell through the game's ad controller.
#include <functional>

#include "PPSDK/PPType.h"

namespace engine {
class GameObject;
}

class CashLayer {
public:
    // True while the cash facade's status is open; empty = ask ScreenSeams::CashOpen().
    static void InstallStatus(std::function<bool()> isOpen);
    static bool IsOpen();

    // The reward of `type` through the ad controller (PlayADs) on `carrier`, which runs `action`
    // once the reward flow is over. Without a controller `action` runs at once.
    static void PlayNewAD(engine::GameObject* carrier, PPSDK::PPType type, std::function<void()> action);
};
