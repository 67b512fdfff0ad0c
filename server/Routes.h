#pragma once
// Registration points of the reference server's routes. Each group lives in its own file and is
// called once by RedeemServer before it binds:
//   RedeemRoutes.cpp   POST /mulitConfigV2, POST /submitV2, GET /timestamp
//   LogCollection.cpp  POST /logstores/sdklog/track
#include <httplib.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ServerContext.h"

namespace server {

void RegisterRedeemRoutes(httplib::Server& http, ServerContext& ctx);
void RegisterLogCollectionRoutes(httplib::Server& http, ServerContext& ctx);

// Reads and bounds the fields of a decrypted submission into `r`; "" when it is well-formed,
// otherwise the refusal.
std::string ReadSubmission(const nlohmann::ordered_json& doc, ReviewRecord& r, double& amount, double& itemValue);

}  // namespace server
