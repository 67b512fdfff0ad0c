#pragma once
// Where the redeem SDK's analytics events go. The layer that knows the ad SDK registers its event
// log as the sink; without one events are dropped with a debug line.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace KovNS {

using AnalyticsParams = std::vector<std::pair<std::string, std::string>>;
using AnalyticsSink = std::function<void(const std::string& event, const AnalyticsParams& params)>;

class KovAnalytics {
public:
    // Kept for the process (a register call's); an empty sink removes it.
    static void RegisterSink(AnalyticsSink sink);
    // For this engine run (tests); an empty sink gives back the registered one.
    static void SetSink(AnalyticsSink sink);
    static void Log(const std::string& event, const AnalyticsParams& params);
};

}  // namespace KovNS
