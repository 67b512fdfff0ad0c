/*
 * Drives one scene's frames and its teardown. An added object waits in preContainer until the next
 * Update() starts it and moves it to updateContainer; queued events are sent last, after the
 * objects have updated. Task calls go to the scene's host component or to CoroutineManager.
 * UniformScene adds the canvas and the shared controller around this life cycle.
 */
#include "framework/scenes/BaseScene.h"

#include "framework/sequences/ClownController.h"
#include "framework/tasks/CoroutineManager.h"
#include "framework/boot/FrameworkSeams.h"
#include "framework/log/MemoryDetector.h"
#include "framework/util/TypeName.h"
#include "platform/core/Log.h"

namespace Vorelle {

const std::string& BaseScene::SceneName() const {
    // Found on first use and then kept. During construction typeid(*this) names the class being
    // constructed, so the first call must come after construction.
    if (m_sceneName.empty()) m_sceneName = ShortTypeName(typeid(*this));
    return m_sceneName;
}

void BaseScene::Add(const std::shared_ptr<SceneObject>& obj) {
    if (!obj) return;
    preContainer.push_back(obj);
    notifyController->Add(obj);
}

void BaseScene::Remove(SceneObject* obj) {
    if (!obj) return;
    // An object not yet started stays in preContainer; the start pass skips it if it is destroyed
    // by then.
    if (obj->IsStarted()) updateContainer->Remove(obj);
    notifyController->Remove(obj);
}

void BaseScene::Update() {
    // Keeps this scene alive if code run below replaces the current scene.
    std::shared_ptr<BaseScene> self = weak_from_this().lock();

    if (!preContainer.empty()) {
        // Taken out first: an object created by a Start() lands in the fresh list and starts next frame.
        std::vector<std::shared_ptr<SceneObject>> pending;
        pending.swap(preContainer);
        // Declared outside the try so the handler knows where the pass stopped: with four pending
        // objects and a throw at i = 1, object 0 is already in the update set, 1 is dropped, and 2
        // and 3 go back.
        size_t i = 0;
        try {
            for (; i < pending.size(); ++i) {
                const auto& obj = pending[i];
                if (obj->IsDestroyed()) continue;
                obj->Start();
                if (!obj->IsDestroyed()) updateContainer->Add(obj);
            }
        } catch (...) {
            // The failing object is dropped; the ones after it wait for the next frame, ahead of
            // anything created meanwhile.
            preContainer.insert(preContainer.begin(), pending.begin() + static_cast<std::ptrdiff_t>(i + 1), pending.end());
            // Leaving here skips the update and event passes for this frame; queued events stay
            // queued.
            throw;
        }
    }

    for (const auto& obj : *updateContainer) obj->Update();

    while (std::shared_ptr<BaseEvent> ev = loop->GetEvent()) loop->SendEvent(*ev);
}

void BaseScene::Destroy() {
    // Tasks on the host stop first, so they do not run on after OnDestroy() has released what they
    // may use.
    StopAllCoroutines();
    OnDestroy();
}

engine::CoroutineHandle BaseScene::StartCoroutine(engine::Routine routine) {
    engine::Component* host = SceneCoroutine_.get();
    if (!host) {
        engine::Log::Error("StartCoroutine: scene " + SceneName() + " has no task host; the task does not run");
        return {};
    }
    return host->StartCoroutine(std::move(routine));
}

void BaseScene::StopCoroutine(const engine::Routine& routine) {
    if (engine::Component* host = SceneCoroutine_.get()) host->StopCoroutine(routine);
}

void BaseScene::StopCoroutine(const engine::CoroutineHandle& handle) {
    if (engine::Component* host = SceneCoroutine_.get()) host->StopCoroutine(handle);
}

void BaseScene::StopAllCoroutines() {
    if (engine::Component* host = SceneCoroutine_.get()) host->StopAllCoroutines();
}

engine::CoroutineHandle BaseScene::Delay(float seconds, DelayCallback callback, std::any param) {
    return CoroutineManager::Instance().Delay(seconds, std::move(callback), std::move(param));
}

engine::CoroutineHandle BaseScene::StartCoroutine(engine::Component* owner, engine::Routine routine) {
    return CoroutineManager::Instance().StartCoroutine(owner, std::move(routine));
}

engine::CoroutineHandle BaseScene::Delay(engine::Component* owner, float seconds, DelayCallback callback,
                                         std::any param) {
    return CoroutineManager::Instance().Delay(owner, seconds, std::move(callback), std::move(param));
}

bool BaseScene::MemoryReport(const std::string& filePath) {
    MemoryDetector detector(preContainer, *updateContainer, *loop);
    return detector.Write(filePath);
}

void UniformScene::Init() {
    BaseScene::Init();
    ::FrameworkSeams::InitCanvas();
    ClownController::Instance = Create<ClownController>();
}

// Instance is shared by all scenes, so this must run before the next scene's Init(), or it would
// clear the new scene's controller.
void UniformScene::OnDestroy() {
    ::FrameworkSeams::ReleaseCanvas();
    ClownController::Instance = nullptr;
    BaseScene::OnDestroy();
}

}  // namespace Vorelle
