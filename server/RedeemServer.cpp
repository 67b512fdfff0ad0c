#include "RedeemServer.h"

#include <vector>

#include "Routes.h"
#include "platform/net/NetConfig.h"

#ifndef PUZZLE_SERVER_DEFAULT_ECONOMY
#define PUZZLE_SERVER_DEFAULT_ECONOMY "server/economy.json"
#endif
#ifndef PUZZLE_SERVER_DEFAULT_KEY_FILE
#define PUZZLE_SERVER_DEFAULT_KEY_FILE "assets/StreamingAssets/wire.key"
#endif

namespace server {

std::string ServerOptions::DefaultEconomyPath() { return PUZZLE_SERVER_DEFAULT_ECONOMY; }
std::string ServerOptions::DefaultKeyFile() { return PUZZLE_SERVER_DEFAULT_KEY_FILE; }

bool RedeemServer::Prepare(const ServerOptions& o, ServerContext& ctx, std::string& error) {
    std::string keyFile = o.keyFile.empty() ? ServerOptions::DefaultKeyFile() : o.keyFile;
    if (!engine::NetConfig::ReadKeyFile(keyFile, ctx.wireKey, error)) return false;
    std::string eco = o.economyPath.empty() ? ServerOptions::DefaultEconomyPath() : o.economyPath;
    std::vector<std::string> warnings;
    ctx.economy = Economy::Load(eco, error, &warnings);
    for (auto& w : warnings) ctx.Log("economy warning: " + w);
    if (!ctx.economy) return false;
    ctx.dbPath = o.dbPath;
    return ctx.reviews.Open(o.dbPath, error);
}

RedeemServer::RedeemServer(ServerContext& ctx, const HttpLimits& limits)
    : ctx_(ctx), http_(ServerRoutes(ctx), limits, [this](const std::string& line) { ctx_.Log(line); }) {}

RedeemServer::~RedeemServer() { Stop(); }

}  // namespace server
