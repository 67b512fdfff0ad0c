#pragma once
// The back button (Escape on a desktop, the phone's back key), in this order:
//   1. a full-screen ad on show: its close button, when it may close yet (else nothing);
//   2. the top open panel: its own back (UIMonoBehaviour::OnBack; a panel that cannot be
//      dismissed keeps the press, so nothing under it moves);
//   3. a scene change under way, or the screen is busy (SetBackBusyCheck): nothing;
//   4. the scene: back to the scene before it (SceneController::BackSceneOf); at the start menu,
//      or with no scene at all, the program quits; where back means nothing (the loading
//      screen) it is ignored.
#include <functional>

void PressBackButton();

// The game tells whether its screen is busy (an animation or the win sequence runs and the
// screen's buttons ignore input); back leaves the scene alone then. Installed once per process
// by a layer's register call; empty = never busy.
void SetBackBusyCheck(std::function<bool()> busy);
