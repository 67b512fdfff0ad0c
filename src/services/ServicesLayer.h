#pragma once
// Registers the services' component types (Alert, ClickMusic, AudioManager, UIMonoBehaviour),
// installs their framework seams (GI's managers, the panel canvas hooks), the screen shake, the
// back button and
// the services' shutdown resets. Idempotent; call after the framework's call.
void RegisterServicesLayer();

// Parts of it, defined beside what they install.
void InstallUIManagerHooks();
void InstallAssetsManagerHooks();
void InstallSpriteManagerHooks();
void InstallConfigManagerSeam();
void InstallAudioManagerSeam();
void InstallVisratorHooks();
void InstallScreenShakeHooks();
// Tells the player once when progress cannot be saved, and retries the store meanwhile.
void InstallSaveProblemNotice();
// Escape / the phone's back key (BackButton.h).
void InstallBackButtonHandler();
