#pragma once
namespace engine {
// Runs the UI's and the network part's register calls, then installs the vendor stand-ins'
// shutdown resets (device overrides, attribution answers, house ads). Idempotent.
void RegisterVendorLayer();
}  // namespace engine

namespace engine::vendor {
// Parts of it, defined beside the state they reset.
void InstallDeviceBridgeReset();
void InstallAttributionReset();
void InstallHouseAdsReset();
}  // namespace engine::vendor
