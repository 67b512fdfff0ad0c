#pragma once
namespace engine {
// Installs the vendor stand-ins' shutdown resets (device overrides, attribution answers) after
// the UI's and the network part's calls. Idempotent.
void RegisterVendorLayer();
}  // namespace engine

namespace engine::vendor {
// Parts of it, defined beside the state they reset.
void InstallDeviceBridgeReset();
void InstallAttributionReset();
}  // namespace engine::vendor
