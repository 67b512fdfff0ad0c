#pragma once
// The process-wide entry point for resumable tasks: the operations without an owner act on the
// current scene's task host, so a scene change (LoadScene destroys the old scene) cancels pending
// tasks and delays; without a current scene, starting logs an error and returns an empty handle.
// The overloads taking an owner run on that component's own host (see ICoroutineManager.h).
#include "framework/tasks/ICoroutineManager.h"

namespace Vorelle {

class CoroutineManager : public ICoroutineManager {
public:
    static CoroutineManager& Instance();

    engine::CoroutineHandle StartCoroutine(engine::Routine routine) override;
    void StopCoroutine(const engine::Routine& routine) override;
    void StopCoroutine(const engine::CoroutineHandle& handle) override;
    void StopAllCoroutines() override;
    engine::CoroutineHandle Delay(float seconds, DelayCallback callback, std::any param = {}) override;
    engine::CoroutineHandle StartCoroutine(engine::Component* owner, engine::Routine routine) override;
    engine::CoroutineHandle Delay(engine::Component* owner, float seconds, DelayCallback callback,
                                  std::any param = {}) override;

private:
    CoroutineManager() = default;
};

}  // namespace Vorelle
