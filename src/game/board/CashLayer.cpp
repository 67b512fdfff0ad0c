/*
 * Answers whether the cash layer is open and passes rewards on to the ad controller found on a
 * carrier object. An installed status function takes precedence over the default answer, and
 * installing an empty one restores the default.
 */
#include "game/board/CashLayer.h"

#include "PPSDK/PlayADs.h"
#include "game/screens/ScreenSeams.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace {
std::function<bool()>& Status() {
    // Built on first use, so a status can be installed during static initialisation too.
    static std::function<bool()> s;
    return s;
}
}  // namespace

void CashLayer::InstallStatus(std::function<bool()> isOpen) { Status() = std::move(isOpen); }

bool CashLayer::IsOpen() {
    auto& s = Status();
    return s ? s() : ScreenSeams::CashOpen();
}

void CashLayer::PlayNewAD(engine::GameObject* carrier, PPSDK::PPType type, std::function<void()> action) {
    auto* player = carrier && !carrier->destroyed() ? carrier->GetComponent<PPSDK::PlayADs>() : nullptr;
    if (player && !player->destroyed()) {
        player->PlayNewAD(type, std::move(action));
        return;
    }
    engine::Log::Warning("CashLayer: no ad controller on " + (carrier ? carrier->name() : std::string("(none)")) +
                         "; going on without the reward");
    if (action) action();
}
