#pragma once
namespace cash_screens {
// Runs the facade's register call (which runs the game's), then registers the cash screens' component types and hooks.
// Idempotent. The top layer: the game binary calls only this.
void RegisterCashScreensLayer();
}  // namespace cash_screens
