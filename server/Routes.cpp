#include "Routes.h"

#include "CrashRoutes.h"
#include "LogCollection.h"

namespace server {

RouteTable ServerRoutes(ServerContext& ctx) {
    RouteTable t;
    // Loop: never blocks. Pool: touches a store (bounded; 503 when full), after the loop-side try
    // when one is given. Probe: the health thread.
    //     method  path             runs on       handler
    t.Add("GET",  "/healthz",       RunOn::Probe, HealthHandler(ctx));
    t.Add("GET",  "/timestamp",     RunOn::Loop,  TimestampHandler(ctx));
    t.Add("POST", "/mulitConfigV2", RunOn::Pool,  ConfigHandler(ctx), ConfigOnLoop(ctx));
    t.Add("POST", "/submitV2",      RunOn::Pool,  SubmitHandler(ctx));
    t.Add("POST", "/review/status", RunOn::Pool,  ReviewStatusHandler(ctx));
    t.Add("POST", kLogTrackPath,    RunOn::Pool,  LogTrackHandler(ctx));
    t.Add("POST", "/crash",         RunOn::Pool,  CrashReportHandler(ctx));
    return t;
}

Handler HealthHandler(ServerContext& ctx) {
    return [&ctx](const Request&, Response& res) {
        std::string why;
        bool ok = ctx.reviews.Ping(why);
        if (ok && ctx.logHealth) ok = ctx.logHealth(why);
        if (!ok) NoteRequest("store unreachable: " + why);
        res.status = ok ? 200 : 503;
        res.set_content(ok ? "ok\n" : "store unreachable\n", "text/plain");
    };
}

}  // namespace server
