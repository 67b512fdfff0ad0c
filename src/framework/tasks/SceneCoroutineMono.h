#pragma once
// The component the current scene's resumable tasks run on; one per scene, on the non-persistent
// "SceneCoroutine" object the loader creates, so the tasks go away with the scene.
#include "platform/core/Object.h"

class SceneCoroutineMono : public engine::Component {};
