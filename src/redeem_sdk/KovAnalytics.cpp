/*
 * Passes analytics events to a replaceable sink held in one process-wide slot.
 */
#include "redeem_sdk/KovAnalytics.h"

#include "platform/core/GlobalSlot.h"
#include "platform/core/Log.h"

namespace KovNS {

namespace {
engine::GlobalSlot<AnalyticsSink> sinkSlot("redeem sdk: analytics sink");
}  // namespace

// The fallback is what Log uses while SetSink has installed nothing, so the two setters do not
// overwrite each other.
void KovAnalytics::RegisterSink(AnalyticsSink sink) { sinkSlot.SetFallback(std::move(sink)); }
void KovAnalytics::SetSink(AnalyticsSink sink) { sinkSlot.Install(std::move(sink)); }

void KovAnalytics::Log(const std::string& event, const AnalyticsParams& params) {
    const AnalyticsSink* sink = sinkSlot.get();
    if (!sink) {
        engine::Log::Debug("kov: analytics event " + event + " dropped (no sink)");
        return;
    }
    (*sink)(event, params);
}

}  // namespace KovNS
