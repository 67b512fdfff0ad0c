#pragma once
// Runs the framework's register call, then registers the services' component types, installs
// their framework seams (GI's managers, the panel canvas hooks), the screen shake, the back
// button and the services' shutdown resets. Idempotent.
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
