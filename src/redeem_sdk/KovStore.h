#pragma once
// Typed values of the redeem SDK in the settings store: every name is stored under "KOV_" + name
// and recorded in the key registry "KOV_all_keys" (entries "key#type," with 1 int, 2 string,
// 3 float) so that all values can be dumped at once. Nothing here is encrypted.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KovNS {

class KovStore {
public:
    static constexpr const char* keyPrefix = "KOV_";
    static constexpr const char* ALL_KEYS = "KOV_all_keys";

    static int32_t GetInt(const std::string& name, int32_t def = 0);
    static float GetFloat(const std::string& name, float def = 0);
    static std::string GetString(const std::string& name, const std::string& def = "");
    static void SetInt(const std::string& name, int32_t value);
    static void SetFloat(const std::string& name, float value);
    static void SetString(const std::string& name, const std::string& value);
    static void AddInt(const std::string& name, int32_t delta);
    static void AddFloat(const std::string& name, float delta);
    static void Save();

    // Every registered key with its value as text, in registry order. Entries that cannot be read
    // (no "#", a type that is not a number, an unknown type) are skipped with a warning.
    static std::vector<std::pair<std::string, std::string>> GetAll();

    // Records `fullKey` with its type digit unless the registry already holds that exact entry.
    static void RecordKey(const std::string& fullKey, int type);
};

}  // namespace KovNS
