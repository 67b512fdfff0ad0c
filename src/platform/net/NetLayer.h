#pragma once
namespace engine {
// Installs the network part's late step (HTTP answers) and its shutdown reset. Idempotent.
void RegisterNetLayer();
}  // namespace engine
