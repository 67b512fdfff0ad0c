// The readers of stored game progress: the date-time text, the per-picture progress string, and
// (for an input whose first line is "store") the whole load of the player's data from a settings
// store holding the input's "key=number" and "key=\"text\"" lines, then one finished picture.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "game/board/BoardModel.h"
#include "game/data/DataManager.h"
#include "platform/core/UtcDateTime.h"
#include "platform/core/Settings.h"
#include "platform/net/NumberText.h"

namespace {

bool storeOpen = false;
std::string storeDir;

void RemoveStore() {
    engine::Settings::Close();
    std::error_code ec;
    std::filesystem::remove_all(storeDir, ec);
}

void LoadStore(const std::string& text) {
    if (!storeOpen) return;
    engine::Settings::DeleteAll();
    size_t start = text.find('\n');
    while (start != std::string::npos && start < text.size()) {
        const size_t from = start + 1;
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        start = end;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            engine::Settings::SetString(key, value.substr(1, value.size() - 2));
        } else if (const auto n = engine::ParseIntText(value)) {
            engine::Settings::SetInt(key, *n);
        }
    }
    DataManager::ResetInstance({.woodRules = [] { return std::optional<int>(0); }, .random = [](int lo, int) { return lo; }});
    DataManager& dm = DataManager::Instance();
    FUZZ_CHECK(dm.curLevel >= 0 && dm.curLevel <= DataManager::kMaxLevel, std::to_string(dm.curLevel));
    FUZZ_CHECK(dm.tipCount >= 0 && dm.tipCount <= DataManager::kMaxTips, std::to_string(dm.tipCount));
    FUZZ_CHECK(dm.CurPow >= 0 && dm.CurPow <= dm.maxPow, std::to_string(dm.CurPow));
    for (int i = 0; i < dm.curImages; ++i) {
        const int32_t p = dm.GetMaxProgress(i);
        FUZZ_CHECK(p >= 0 && p <= 100, std::to_string(p));
    }
    const int32_t before = dm.curLevel;
    dm.curImageIndex = 0;
    dm.GenNewData(0);
    dm.DelProgress();
    FUZZ_CHECK(dm.curLevel >= before && dm.curLevel <= DataManager::kMaxLevel, std::to_string(dm.curLevel));
    DataManager::ResetInstance();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    // Every store input writes a few hundred keys durably: memory-backed files keep that quick.
    // scripts/fuzz names a folder of its own, which it removes however the fuzzer ends.
    const char* parent = getenv("PUZZLE_FUZZ_STORE_PARENT");
    std::string tmpl = parent && *parent ? std::string(parent)
                       : std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm")
                                                                   : std::string("/tmp");
    tmpl += "/puzzle-fuzz-store-XXXXXX";
    if (const char* dir = mkdtemp(tmpl.data())) {
        storeDir = dir;
        storeOpen = engine::Settings::Open(storeDir);
        atexit(RemoveStore);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzzsupport::Text(data, size);
    if (text.rfind("store\n", 0) == 0) {
        LoadStore(text);
        return 0;
    }
    // Only the written form reads back, and it reads back to the same text.
    if (const auto t = UtcDateTime::Parse(text)) {
        FUZZ_CHECK(t->ToString() == text, text);
        FUZZ_CHECK(*t >= UtcDateTime::MinValue() && *t <= UtcDateTime::MaxValue(), text);
    }
    if (BoardModel::CheckProgress(text, 42)) FUZZ_CHECK(text.size() == 42, text);
    return 0;
}
