/*
 * Stores the SDK's values in the engine settings under a common key prefix and keeps a list of the
 * written keys, so that all of them can be reported. The setters write a value and let RecordKey
 * add "key#type" to one text under ALL_KEYS. GetAll splits that text and uses the type to choose
 * the getter. The type numbers 1 for int, 2 for string and 3 for float are the link between the
 * two sides and must agree.
 */
#include "redeem_sdk/KovStore.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/NumberText.h"
#include "redeem_sdk/KovBase.h"

namespace KovNS {

namespace {

std::string Full(const std::string& name) { return std::string(KovStore::keyPrefix) + name; }

// Empty pieces are dropped, so the comma that RecordKey leaves at the end adds no entry. For
// "a#1,b#3," the result is "a#1" and "b#3": the last round starts at 8, the text's length, finds
// nothing and ends the loop. An empty text gives an empty list.
std::vector<std::string> SplitEntries(const std::string& registry) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= registry.size()) {
        size_t comma = registry.find(',', start);
        if (comma == std::string::npos) comma = registry.size();
        if (comma > start) out.push_back(registry.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

}  // namespace

// Reading does not register a key, so a name that was only read with its default does not show up
// in GetAll.
int32_t KovStore::GetInt(const std::string& name, int32_t def) { return engine::Settings::GetInt(Full(name), def); }
float KovStore::GetFloat(const std::string& name, float def) { return engine::Settings::GetFloat(Full(name), def); }
std::string KovStore::GetString(const std::string& name, const std::string& def) {
    return engine::Settings::GetString(Full(name), def);
}

// A value and its registry entry are stored together: a key stored but not registered is never
// reported, and one registered but not stored reports a default.
void KovStore::SetInt(const std::string& name, int32_t value) {
    engine::Settings::Transaction([&] {
        engine::Settings::SetInt(Full(name), value);
        RecordKey(Full(name), 1);
        return true;
    });
}

void KovStore::SetFloat(const std::string& name, float value) {
    engine::Settings::Transaction([&] {
        engine::Settings::SetFloat(Full(name), value);
        RecordKey(Full(name), 3);
        return true;
    });
}

void KovStore::SetString(const std::string& name, const std::string& value) {
    engine::Settings::Transaction([&] {
        engine::Settings::SetString(Full(name), value);
        RecordKey(Full(name), 2);
        return true;
    });
}

// Goes through the setter, so the key is registered as well. A missing value counts as 0: adding 5
// to a new name stores 5.
void KovStore::AddInt(const std::string& name, int32_t delta) { SetInt(name, GetInt(name, 0) + delta); }
void KovStore::AddFloat(const std::string& name, float delta) { SetFloat(name, GetFloat(name, 0) + delta); }

// The setters do not call this themselves.
void KovStore::Save() { engine::Settings::Save(); }

// Adds the entry only if it is not there yet, so repeated writes do not lengthen the list. The key
// is stored with its prefix, which lets GetAll pass it straight to the settings. It must contain
// neither ',' nor '#', since those separate entries and types.
void KovStore::RecordKey(const std::string& fullKey, int type) {
    KovBase::Log("add key " + fullKey);
    std::string entry = fullKey + "#" + std::to_string(type);
    std::string registry = engine::Settings::GetString(ALL_KEYS, "");
    // Whole entries only: "KOV_cash_amount_coin#3" is a substring of "KOV_rand_cash_amount_coin#3".
    for (const std::string& e : SplitEntries(registry))
        if (e == entry) return;
    registry += entry + ",";
    KovBase::Log(std::string("save ") + ALL_KEYS + " " + registry);
    engine::Settings::SetString(ALL_KEYS, registry);
}

std::vector<std::pair<std::string, std::string>> KovStore::GetAll() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& e : SplitEntries(engine::Settings::GetString(ALL_KEYS, ""))) {
        size_t hash = e.find('#');
        // In "KOV_cash_amount_coin#3" the mark is at 20, so the key is the first 20 characters and
        // the type text is "3". A missing mark or unreadable type gives no value here, and a mark
        // at 0 means an empty key.
        auto type = hash == std::string::npos ? std::nullopt : engine::ParseIntText(e.substr(hash + 1));
        if (!type || hash == 0) {
            engine::Log::Warning("kov: key registry entry \"" + e + "\" cannot be read; skipped");
            continue;
        }
        std::string key = e.substr(0, hash);
        std::string text;
        // The getter has to match the setter that wrote the key, which is why the type is stored
        // next to it.
        switch (*type) {
            case 1: text = std::to_string(engine::Settings::GetInt(key, 0)); break;
            case 2: text = engine::Settings::GetString(key, ""); break;
            case 3: text = KovBase::FloatToStirng(engine::Settings::GetFloat(key, 0)); break;
            // Applies to the surrounding loop: an entry with another type number is left out
            // without a warning.
            default: continue;
        }
        // One value per key, even if a damaged registry lists it twice.
        bool seen = false;
        for (auto& [k, v] : out)
            if (k == key) seen = true;
        // The first entry wins, so a key listed as "k#1,k#3," is reported once, as an int.
        if (!seen) out.emplace_back(std::move(key), std::move(text));
    }
    return out;
}

}  // namespace KovNS
