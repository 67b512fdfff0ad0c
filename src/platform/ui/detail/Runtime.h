#pragma once
// The UI's frame work: the input hook (scripted pointers, the window's SDL events, canvas
// placement and layout, then the event system) and two late steps (tweens, then layout again so
// drawing and the next frame's hit tests see tweened positions). RegisterUiLayer installs them;
// EnsureRuntime (idempotent) also runs on first use of input or tweens so the UI works in a
// harness that registered nothing.
namespace engine::detail {
void EnsureRuntime();
void InputPhase();
void RegisterUiComponents();
}  // namespace engine::detail
