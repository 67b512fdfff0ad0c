#include "game/win/WinCashLayer.h"

#include "PPSDK/PPSDKHub.h"

namespace {
std::function<bool()>& OpenCheck() {
    static std::function<bool()> check;
    return check;
}
}  // namespace

void WinCashLayer::InstallOpen(std::function<bool()> isOpen) { OpenCheck() = std::move(isOpen); }

bool WinCashLayer::IsOpen() { return OpenCheck() ? OpenCheck()() : PPSDK::PPSDKHub::CashOpen(); }
