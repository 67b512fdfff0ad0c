#pragma once
namespace engine {
// Registers the audio part's component types (AudioSource). Idempotent.
void RegisterAudioLayer();
}  // namespace engine
