#pragma once
// The UI's frame hooks: the input hook (scripted pointers, the window's SDL events, canvas
// placement and layout, then the event system) and the late hook (tweens, then layout again so
// drawing and the next frame's hit tests see tweened positions). Installed on first use.
namespace engine::detail {
void EnsureRuntime();
void InputPhase();
void LatePhase();
}  // namespace engine::detail
