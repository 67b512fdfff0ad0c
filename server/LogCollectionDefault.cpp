#include "Routes.h"

namespace server {

// Stands in until LogCollection.cpp provides the route; a strong definition there wins.
__attribute__((weak)) void RegisterLogCollectionRoutes(httplib::Server&, ServerContext&) {}

}  // namespace server
