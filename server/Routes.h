#pragma once
// Registration points of the reference server's routes. Each group lives in its own file and is
// called once by RedeemServer before it binds:
//   RedeemRoutes.cpp   POST /mulitConfigV2, POST /submitV2, GET /timestamp
//   LogCollection.cpp  POST /logstores/sdklog/track
// LogCollectionDefault.cpp holds a weak empty RegisterLogCollectionRoutes; a LogCollection.cpp
// that defines the function replaces it at link time (every server/*.cpp is linked as objects).
#include <httplib.h>

#include "ServerContext.h"

namespace server {

void RegisterRedeemRoutes(httplib::Server& http, ServerContext& ctx);
void RegisterLogCollectionRoutes(httplib::Server& http, ServerContext& ctx);

}  // namespace server
