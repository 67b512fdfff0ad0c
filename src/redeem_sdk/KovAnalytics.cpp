/*
 * Passes analytics events to one replaceable sink, held in a function-local static so that it is
 * constructed on first use, whatever the static initialisation order.
 */
#include "redeem_sdk/KovAnalytics.h"

#include "platform/core/Log.h"

namespace KovNS {

namespace {
AnalyticsSink& Sink() {
    static AnalyticsSink sink;
    return sink;
}
}  // namespace

void KovAnalytics::SetSink(AnalyticsSink sink) { Sink() = std::move(sink); }

void KovAnalytics::Log(const std::string& event, const AnalyticsParams& params) {
    if (!Sink()) {
        engine::Log::Debug("kov: analytics event " + event + " dropped (no sink)");
        return;
    }
    Sink()(event, params);
}

}  // namespace KovNS
