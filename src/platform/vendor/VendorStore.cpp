/*
 * Keeps a map of ids in memory, backed by one text file that is read on the first lookup and
 * rewritten whole when an id is added. A single mutex guards the map and the file access; the
 * random generator has its own.
 */
#include "platform/vendor/VendorStore.h"

#include <map>
#include <mutex>
#include <random>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace engine::vendor {

namespace {

constexpr const char* kIdsFile = "vendor_device_ids";

struct Store {
    std::mutex mutex;
    std::map<std::string, std::string> ids;
    bool loaded = false;
    std::string dir;
};

Store& VendorStoreState() {
    static Store s;
    return s;
}

std::string PathIn(const std::string& dir) { return dir + "/" + kIdsFile; }

// Caller holds the mutex. Reads the file once per data folder.
void Load(Store& s) {
    const std::string& dir = Application::persistentDataPath();
    // A changed data folder counts as not loaded, so ids of the old folder are dropped.
    if (s.loaded && s.dir == dir) return;
    s.ids.clear();
    s.loaded = true;
    s.dir = dir;
    std::string text;
    if (!ReadFile(PathIn(dir), text)) return;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        // Splits at the first '=': "a=b=c" gives key "a" and value "b=c", while "=x" and "a=" are
        // skipped. Keys must therefore not contain '='.
        if (eq == std::string::npos || eq == 0 || eq + 1 >= line.size()) {
            if (!line.empty()) Log::Warning("vendor store: skipping a malformed line of " + PathIn(dir));
            continue;
        }
        s.ids[line.substr(0, eq)] = line.substr(eq + 1);
    }
}

}  // namespace

std::string VendorStoredId(const std::string& key, const std::function<std::string()>& make) {
    Store& s = VendorStoreState();
    std::lock_guard<std::mutex> lock(s.mutex);
    Load(s);
    auto it = s.ids.find(key);
    if (it != s.ids.end()) return it->second;
    // Runs with the mutex held, so `make` must not call VendorStoredId or VendorStoreReload, which
    // would lock it again.
    std::string id = make();
    s.ids[key] = id;
    std::string text;
    for (auto& [k, v] : s.ids) text += k + "=" + v + "\n";
    // After a failed write the id is still returned and stays in memory until a reload.
    if (!WriteFile(PathIn(s.dir), text)) Log::Warning("vendor store: cannot write " + PathIn(s.dir));
    return id;
}

void VendorStoreReload() {
    Store& s = VendorStoreState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.loaded = false;
    s.ids.clear();
}

std::string VendorRandomHex(size_t digits) {
    static std::mutex m;
    // Seeded once and then shared by all callers, which is why each call takes the lock.
    static std::mt19937_64 gen{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    std::lock_guard<std::mutex> lock(m);
    std::uniform_int_distribution<int> d(0, 15);
    std::string out;
    out.reserve(digits);
    for (size_t i = 0; i < digits; ++i) out.push_back(hex[d(gen)]);
    return out;
}

}  // namespace engine::vendor
