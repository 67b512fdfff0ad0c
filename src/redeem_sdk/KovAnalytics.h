#pragma once
// Where the redeem SDK's analytics events go. The ad SDK installs its event log as the sink;
// until then events are dropped with a debug line.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace KovNS {

using AnalyticsParams = std::vector<std::pair<std::string, std::string>>;
using AnalyticsSink = std::function<void(const std::string& event, const AnalyticsParams& params)>;

class KovAnalytics {
public:
    static void SetSink(AnalyticsSink sink);
    static void Log(const std::string& event, const AnalyticsParams& params);
};

}  // namespace KovNS
