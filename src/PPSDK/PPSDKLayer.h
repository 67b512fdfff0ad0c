#pragma once
namespace PPSDK {
// Runs the game's and both SDKs' register calls, then registers the facade's component types,
// connects the two SDKs (the redeem SDK's analytics go to the ad SDK's event log), installs the
// boot step that starts the hub and the game's cash port. Idempotent.
void RegisterPPSDKLayer();
}  // namespace PPSDK
