/*
 * Starts and stops coroutines on one of two hosts: the current scene, looked up afresh on each
 * call, or a component given as owner. Current and OwnerLives check the host before a start and
 * log when there is none, and the start then returns an empty handle. Delay is the same kind of
 * start with DelayTask as the routine.
 */
#include "framework/tasks/CoroutineManager.h"

#include "framework/scenes/SceneController.h"
#include "platform/core/Log.h"

namespace Vorelle {
namespace {

// Wait on the game clock, then call back on the step after the wait (a later frame, even for 0).
engine::Routine DelayTask(float _time, ICoroutineManager::DelayCallback _callback, std::any _parm) {
    // The parameters are taken by value, so the coroutine frame holds the callback and its
    // argument across the wait, after Delay has returned.
    co_await engine::WaitSeconds(_time);
    if (_callback) _callback(_parm);
}

bool OwnerLives(engine::Component* owner, const char* what) {
    if (owner && !owner->destroyed()) return true;
    engine::Log::Error(std::string(what) + ": the owner is null or destroyed; nothing runs");
    return false;
}

IBaseScene* Current(const char* what) {
    IBaseScene* s = SceneController::Instance().CurScene();
    if (!s) engine::Log::Error(std::string(what) + ": there is no current scene");
    return s;
}

}  // namespace

CoroutineManager& CoroutineManager::Instance() {
    // Allocated once on first use and not deleted, so it stays usable while other statics are torn
    // down at exit.
    static CoroutineManager* s_instance = new CoroutineManager();
    return *s_instance;
}

engine::CoroutineHandle CoroutineManager::StartCoroutine(engine::Routine routine) {
    IBaseScene* s = Current("StartCoroutine");
    return s ? s->StartCoroutine(std::move(routine)) : engine::CoroutineHandle();
}

void CoroutineManager::StopCoroutine(const engine::Routine& routine) {
    // With no scene there is nothing to stop, so unlike a start this stays silent.
    if (IBaseScene* s = SceneController::Instance().CurScene()) s->StopCoroutine(routine);
}

void CoroutineManager::StopCoroutine(const engine::CoroutineHandle& handle) {
    if (IBaseScene* s = SceneController::Instance().CurScene()) s->StopCoroutine(handle);
}

void CoroutineManager::StopAllCoroutines() {
    if (IBaseScene* s = SceneController::Instance().CurScene()) s->StopAllCoroutines();
}

engine::CoroutineHandle CoroutineManager::Delay(float seconds, DelayCallback callback, std::any param) {
    IBaseScene* s = Current("Delay");
    if (!s) return {};
    return s->StartCoroutine(DelayTask(seconds, std::move(callback), std::move(param)));
}

engine::CoroutineHandle CoroutineManager::StartCoroutine(engine::Component* owner, engine::Routine routine) {
    return OwnerLives(owner, "StartCoroutine") ? owner->StartCoroutine(std::move(routine)) : engine::CoroutineHandle();
}

engine::CoroutineHandle CoroutineManager::Delay(engine::Component* owner, float seconds, DelayCallback callback,
                                                std::any param) {
    if (!OwnerLives(owner, "Delay")) return {};
    return owner->StartCoroutine(DelayTask(seconds, std::move(callback), std::move(param)));
}

}  // namespace Vorelle
