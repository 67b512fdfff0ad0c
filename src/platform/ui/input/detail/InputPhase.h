#pragma once
// The input hook: scripted pointers, the window's events, canvas placement and layout, then the
// event system. Installed once, by the UI's register call or on first use of input, so input
// queued in a harness that registered nothing is still processed.
namespace engine::detail {
void EnsureInputPhase();
}  // namespace engine::detail
