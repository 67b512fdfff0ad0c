#pragma once
// Every scene file starts with a GameLoader. When the engine creates it (before any other object of
// the scene exists) it boots the scene, then removes its object:
//   1. info "[Scene] GameLoader : <active scene>";
//   2-3. find the scene class named after the active scene ("没有找到{0}类" when there is none) and
//        attach a new instance of it as the current scene;
//   4. a "SceneCoroutine" object with a SceneCoroutineMono becomes the scene's task host;
//   5. on the first scene only (no "GameManager" object yet): the persistent "GameManager" and
//      "AudioManager" objects;
//   6. the framework log sink (DefaultLogHelper);
//   7. the first use of GI (services, once per process);
//   8. target frame rate 60;
//   9. the first use of the cash and ads hub (through its seam);
//  10. destroy the loader's object.
// A scene without a class cannot run: after the error lines the loader stops the program cleanly
// (Application::Quit(1)).
#include "platform/core/Object.h"

class GameLoader : public engine::Component {
public:
    void Awake() override;

    // Steps 2 and 3; false when the scene has no class of its name.
    static bool LoadSceneController();
    // Step 4; false when there is no current scene to give the host to.
    static bool CreateSceneCoroutineObject();
    // The creation part of step 5.
    void InitDontDestroyObject();
    static void SetTargetFrame();
};
