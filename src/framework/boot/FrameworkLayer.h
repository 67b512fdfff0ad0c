#pragma once
namespace Vorelle {
// Registers the framework's component types (GameManager, SceneCoroutineMono, GameLoader), its
// scene classes and the default action tweens. Idempotent; call after the platform parts' calls.
void RegisterFrameworkLayer();

// Parts of it, defined beside what they register.
void RegisterSceneClasses();
void InstallDefaultClownTweens();
}  // namespace Vorelle
