#pragma once
namespace PPSDK {
// Registers the facade's component types (PlayADs, ADEvent, CheckSDK), connects the two SDKs
// (the redeem SDK's analytics go to the ad SDK's event log) and installs the boot step that
// starts the hub. Idempotent; call after the services' and both SDKs' calls.
void RegisterPPSDKLayer();
}  // namespace PPSDK
