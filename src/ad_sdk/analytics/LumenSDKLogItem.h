#pragma once
// One analytics record: the event's entries in the order they were added, every value a
// non-empty text. The running index of the run is taken under a lock, so records may be built
// on any thread.
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ad_sdk/analytics/LogParams.h"

namespace LumenSDKNS {

class StaticInfo;

class LumenSDKLogItem {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    Entries data;

    LumenSDKLogItem() = default;
    // "value" (the parameters as a JSON object, "{}" without any), "ev", "clientTs", "logIndex".
    LumenSDKLogItem(const std::string& eventName, const LogParams& params);

    // `data` completed with the device fields of the running front's StaticInfo.
    Entries ToMap() const;
    Entries ToMap(const StaticInfo* info) const;
    // Adds the entry only when `value` is neither none nor empty.
    void FilterAndAdd(const std::string& key, const std::optional<std::string>& value);
    static void FilterAndAdd(Entries& into, const std::string& key, const std::string& value);

    // The run's next record index (0 first).
    static int GetIndex();
    static void ResetIndex();

    // The JSON text of the parameters (none values left out).
    static std::string ParamsJson(const LogParams& params);

private:
    static int logIndex;
    static std::mutex lockObj;
};

}  // namespace LumenSDKNS
