#pragma once
// The back button (Escape on a desktop, the phone's back key), in this order:
//   1. a full-screen ad on show: its close button, when it may close yet (else nothing);
//   2. the top open panel: its own back (UIMonoBehaviour::OnBack; a panel that cannot be
//      dismissed keeps the press, so nothing under it moves);
//   3. a scene change under way: nothing;
//   4. the scene: back to the scene before it (SceneController::BackSceneOf); at the start menu,
//      or with no scene at all, the program quits; where back means nothing (the loading
//      screen) it is ignored.
void PressBackButton();
