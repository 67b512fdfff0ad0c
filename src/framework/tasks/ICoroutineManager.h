#pragma once
// Resumable tasks on the current scene's task host (its SceneCoroutineMono). Tasks stop when the
// scene is left (LoadScene destroys the old scene, which stops them all).
// What a component starts for itself belongs on that component: the overloads taking an owner
// run the task (the delayed call) on the owner's own host, so it stops (is dropped unrun) when
// the owner is destroyed or its object deactivated, and the routine may use the owner freely.
#include <any>
#include <functional>

#include "platform/core/Coroutine.h"

namespace Vorelle {

class ICoroutineManager {
public:
    using DelayCallback = std::function<void(const std::any& param)>;

    virtual ~ICoroutineManager() = default;
    virtual engine::CoroutineHandle StartCoroutine(engine::Routine routine) = 0;
    virtual void StopCoroutine(const engine::Routine& routine) = 0;
    virtual void StopCoroutine(const engine::CoroutineHandle& handle) = 0;
    virtual void StopAllCoroutines() = 0;
    // Calls callback(param) on the first frame after `seconds` of game time; never inside Delay
    // itself, not even for 0. A null callback only waits. Cancel with StopCoroutine(handle).
    virtual engine::CoroutineHandle Delay(float seconds, DelayCallback callback, std::any param = {}) = 0;
    // On `owner`'s host (see above). A null or destroyed owner logs an error and runs nothing.
    virtual engine::CoroutineHandle StartCoroutine(engine::Component* owner, engine::Routine routine) = 0;
    virtual engine::CoroutineHandle Delay(engine::Component* owner, float seconds, DelayCallback callback,
                                          std::any param = {}) = 0;
};

}  // namespace Vorelle
