#pragma once
namespace cash_screens {
// Registers the cash screens' component types and hooks; its place in the register order is
// after the game.
void RegisterCashScreensLayer();
}  // namespace cash_screens
