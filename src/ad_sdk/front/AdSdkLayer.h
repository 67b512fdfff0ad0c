#pragma once
namespace LumenSDKNS {
// Registers the ad SDK's component types (LumenSDK, VantraMono, MainThreadDispatcher).
// Idempotent; needs only the platform's calls.
void RegisterAdSdkLayer();
}  // namespace LumenSDKNS
