#pragma once
// The reference server's routes. ServerRoutes (Routes.cpp) is the one table of them: method, path,
// where the handler runs (HttpMessage.h: the loop, the store pool or the health thread) and the
// handler, made by the route files:
//   RedeemRoutes.cpp   POST /mulitConfigV2, POST /submitV2, GET /timestamp
//   LogCollection.cpp  POST /logstores/sdklog/track
//   Routes.cpp         GET /healthz
#include <string>

#include <nlohmann/json.hpp>

#include "HttpMessage.h"
#include "ServerContext.h"

namespace server {

RouteTable ServerRoutes(ServerContext& ctx);

// Handlers; each keeps a reference to `ctx`, which outlives the server.
Handler ConfigHandler(ServerContext& ctx);
// The configuration route's loop-side answer for a device already noted within the hour (the
// pool, which may write, only sees a device that needs its note).
LoopFirst ConfigOnLoop(ServerContext& ctx);
Handler SubmitHandler(ServerContext& ctx);
Handler TimestampHandler(ServerContext& ctx);
// Also sets the log store's part of the health check (ctx.logHealth).
Handler LogTrackHandler(ServerContext& ctx);
Handler HealthHandler(ServerContext& ctx);

// Reads and bounds the fields of a decrypted submission into `r`; "" when it is well-formed,
// otherwise the refusal.
std::string ReadSubmission(const nlohmann::ordered_json& doc, ReviewRecord& r, double& amount, double& itemValue);

}  // namespace server
