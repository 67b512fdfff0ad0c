#pragma once
namespace cash_screens {
// Runs the game's register call, then registers the cash screens' component types and hooks.
// Idempotent. The top layer: the game binary calls only this.
void RegisterCashScreensLayer();
}  // namespace cash_screens
