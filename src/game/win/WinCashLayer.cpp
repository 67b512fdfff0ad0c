#include "game/win/WinCashLayer.h"

#include "PPSDK/PPSDKHub.h"
#include "game/GameLayer.h"
#include "platform/core/Engine.h"

namespace {
std::function<bool()>& OpenCheck() {
    static std::function<bool()> check;
    return check;
}
}  // namespace

void InstallWinCashLayerReset() {
    // A check lives as long as the engine run that installed it.
    engine::Engine::AddShutdownHook([] { OpenCheck() = {}; });
}

void WinCashLayer::InstallOpen(std::function<bool()> isOpen) { OpenCheck() = std::move(isOpen); }

bool WinCashLayer::IsOpen() { return OpenCheck() ? OpenCheck()() : PPSDK::PPSDKHub::CashOpen(); }
