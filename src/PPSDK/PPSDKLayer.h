#pragma once
namespace PPSDK {
// Runs the services' and both SDKs' register calls, then registers the facade's component types,
// connects the two SDKs (the redeem SDK's analytics go to the ad SDK's event log) and installs
// the boot step that starts the hub. Idempotent.
void RegisterPPSDKLayer();
}  // namespace PPSDK
