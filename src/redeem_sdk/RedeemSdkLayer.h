#pragma once
namespace KovNS {
// Registers the redeem SDK's component type (KovSdk). Idempotent; needs only the platform's calls.
void RegisterRedeemSdkLayer();
}  // namespace KovNS
