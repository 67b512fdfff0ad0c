#pragma once
// Registration points of the reference server's routes. Each group lives in its own file and is
// called once by RedeemServer before it binds:
//   RedeemRoutes.cpp   POST /mulitConfigV2, POST /submitV2, GET /timestamp
//   LogCollection.cpp  POST /logstores/sdklog/track
#include <httplib.h>

#include "ServerContext.h"

namespace server {

void RegisterRedeemRoutes(httplib::Server& http, ServerContext& ctx);
void RegisterLogCollectionRoutes(httplib::Server& http, ServerContext& ctx);

}  // namespace server
