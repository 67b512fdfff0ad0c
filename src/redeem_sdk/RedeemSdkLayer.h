#pragma once
namespace KovNS {
// Runs the platform parts' register calls, then registers the redeem SDK's component type (KovSdk)
// and installs its shutdown reset. Idempotent.
void RegisterRedeemSdkLayer();

// Part of it, defined beside the state it resets.
void InstallKovSdkReset();
}  // namespace KovNS
