#pragma once
namespace cash_screens {
// Registers the cash screens' component types and hooks. The layer holds no screens yet, so
// this registers nothing today; it already has its place in the register order, after the game.
void RegisterCashScreensLayer();
}  // namespace cash_screens
