#pragma once
namespace LumenSDKNS {
// Runs the platform parts' register calls, then registers the ad SDK's component types (LumenSDK,
// VantraMono, MainThreadDispatcher) and installs its shutdown reset. Idempotent.
void RegisterAdSdkLayer();
}  // namespace LumenSDKNS
