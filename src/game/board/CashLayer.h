#pragma once
// Where the board meets the cash layer. The game's ad controller (on the object tagged "PPK")
// implements IBoardRewardPlayer; without one every reward continuation runs at once. Whether the
// layer is open is the screens' answer (ScreenSeams::CashOpen) unless a status is installed here.
#include <functional>

#include "game/board/PPType.h"

namespace engine {
class GameObject;
}

class IBoardRewardPlayer {
public:
    virtual ~IBoardRewardPlayer() = default;
    // Runs the cash reward of `type`, then `action` once the reward flow is over (at once when
    // nothing is shown).
    virtual void PlayNewAD(PPType type, std::function<void()> action) = 0;
};

class CashLayer {
public:
    // True while the cash facade's status is open; empty = ask ScreenSeams::CashOpen().
    static void InstallStatus(std::function<bool()> isOpen);
    static bool IsOpen();

    // The reward player among the components of `carrier`, or null.
    static IBoardRewardPlayer* PlayerOn(engine::GameObject* carrier);
    // The reward of `type` through the player on `carrier`. With the layer closed, or without a
    // player, `action` runs at once.
    static void PlayNewAD(engine::GameObject* carrier, PPType type, std::function<void()> action);
};
