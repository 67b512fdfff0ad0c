#pragma once
namespace cash_screens {
// Registers the cash screens' component types and hooks (the loading screen, the reward boxes);
// called after the game's own register call.
void RegisterCashScreensLayer();
}  // namespace cash_screens
