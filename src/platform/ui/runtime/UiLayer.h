#pragma once
namespace engine {
// Registers the built-in UI component types and installs the UI's input hook, its late steps
// (tweens, layout) and its shutdown reset. Idempotent; call after the lower parts' calls.
void RegisterUiLayer();
}  // namespace engine
