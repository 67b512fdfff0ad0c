#pragma once
namespace engine {
// Registers the effect components (bursts, fireworks, grow-and-fade, pulses). Idempotent.
void RegisterFxLayer();
}  // namespace engine
