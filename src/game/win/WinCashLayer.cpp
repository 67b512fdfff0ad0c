#include "game/win/WinCashLayer.h"

#include "PPSDK/PPSDKHub.h"
#include "platform/core/Engine.h"

namespace {
std::function<bool()>& OpenCheck() {
    static std::function<bool()> check;
    // A check lives as long as the engine run that installed it.
    static const int hook = engine::Engine::AddShutdownHook([] { check = {}; });
    (void)hook;
    return check;
}
}  // namespace

void WinCashLayer::InstallOpen(std::function<bool()> isOpen) { OpenCheck() = std::move(isOpen); }

bool WinCashLayer::IsOpen() { return OpenCheck() ? OpenCheck()() : PPSDK::PPSDKHub::CashOpen(); }
