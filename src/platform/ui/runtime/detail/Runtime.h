#pragma once
// The UI's frame work: the input hook (input/detail/InputPhase.h) and two late steps (tweens,
// then layout again so drawing and the next frame's hit tests see tweened positions), plus the
// shutdown reset. RegisterUiLayer installs them; EnsureRuntime (idempotent) also runs on first
// use of tweens, and the input hook alone on first use of input, so the UI works in a harness
// that registered nothing.
namespace engine::detail {
void EnsureRuntime();
void RegisterUiComponents();
}  // namespace engine::detail
