/*
 * Decides which port the game talks to and implements the one used while the cash layer is closed.
 * Get asks the slot, where Install places a port for the run and Register sets the fallback. The
 * slot starts out with the closed port as its fallback, so callers of Get need no null check.
 */
#include "game/ports/CashPort.h"

#include <algorithm>
#include <cctype>

#include "framework/boot/GI.h"
#include "platform/core/GlobalSlot.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/vendor/DeviceBridge.h"
#include "framework/ports/IUIManager.h"

namespace {

ClosedCashPort theClosedCashPort;
// The facade registers its port as the fallback; a test's fake lasts one engine run.
engine::GlobalSlot<CashPort*> cashPortSlot("cash port", &theClosedCashPort);

}  // namespace

CashPort& CashPort::Get() {
    CashPort** port = cashPortSlot.get();
    // Covers both an empty slot and a slot that holds a null port.
    return port && *port ? **port : theClosedCashPort;
}

void CashPort::Register(CashPort* port) { cashPortSlot.SetFallback(port); }

void CashPort::Install(CashPort* port) { cashPortSlot.Install(port); }

// Lower-casing comes first so that 'O' and 'L' are replaced too: "HELLO-WORLD1" becomes
// "hedda-wardd1" and then "heddrdd1". Shorter ids, the empty one included, keep their length.
std::string CashPort::ShortUserId(const std::string& deviceId) {
    std::string s = deviceId;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::replace(s.begin(), s.end(), 'o', 'a');
    std::replace(s.begin(), s.end(), 'l', 'd');
    if (s.size() >= 9) return s.substr(0, 4) + s.substr(s.size() - 4);
    return s;
}

// The reward callback is dropped: no video was watched, so nothing is earned.
void ClosedCashPort::PlayRewarded(engine::GameObject*, std::function<void()>) {
    engine::Log::Warning("CashPort: no ad layer to play a rewarded video");
    if (IUIManager* ui = GI::UIMgr()) ui->Alert("No ads!");
}

void ClosedCashPort::PlayCellReward(engine::GameObject* carrier, CellReward, std::function<void()> action) {
    engine::Log::Warning("CashPort: no ad layer for the reward on " +
                         (carrier ? carrier->name() : std::string("(none)")) + "; going on without it");
    if (action) action();
}

std::string ClosedCashPort::UserId() { return ShortUserId(engine::vendor::DeviceBridge::DeviceUniqueId()); }
