#pragma once
// Identifiers the vendor stand-ins keep for the device, in one small file of the data folder
// ("key=value" lines). Thread-safe. Internal to the vendor stand-ins.
#include <functional>
#include <string>

namespace engine::vendor {

// The stored value of `key`; on first use `make()` creates it and it is written at once.
std::string VendorStoredId(const std::string& key, const std::function<std::string()>& make);
// Forgets what was read; the next lookup reads the file again.
void VendorStoreReload();
// Random lowercase hex digits (not for secrets).
std::string VendorRandomHex(size_t digits);

}  // namespace engine::vendor
