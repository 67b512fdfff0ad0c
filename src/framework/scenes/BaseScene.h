#pragma once
// Logical scenes. A BaseScene owns, for its lifetime, its scene objects, its event loop, its
// command controller and (by reference) the component its tasks run on.
//
// Update, once per frame (GameManager calls it):
//   1. start pass: objects added since the last frame, in order: skipped if destroyed, else Start();
//      still live afterwards -> into the update set (which gives them their slot). Objects created
//      during this pass wait for the next frame. A Start() that raises is not retried; its error
//      propagates and the objects after it start next frame;
//   2. update pass: Update() of every started object in slot order; freed slots are skipped;
//   3. event pass: posted events, oldest first, until the queue is empty (events posted by handlers
//      in this pass included).
#include <memory>
#include <string>
#include <vector>

#include "framework/scenes/EventLoop.h"
#include "framework/tasks/ICoroutineManager.h"
#include "framework/commands/NotifyController.h"
#include "framework/containers/SceneContainers.h"
#include "platform/core/Object.h"

namespace Vorelle {

class ICommandOperation {
public:
    virtual ~ICommandOperation() = default;
    virtual void SendCmd(std::shared_ptr<ICommand> cmd) = 0;
    virtual void PostCmd(std::shared_ptr<ICommand> cmd) = 0;
    virtual void DispatchCmd() = 0;
};

class IChainOperation {
public:
    virtual ~IChainOperation() = default;
    virtual void InitChainPoints(const std::vector<std::string>* names) = 0;
    void InitChainPoints(const std::vector<std::string>& names) { InitChainPoints(&names); }
};

class IMemoryDetector {
public:
    virtual ~IMemoryDetector() = default;
    // Writes the developer memory report (GB2312 text, CR LF lines). False when it cannot be written.
    virtual bool MemoryReport(const std::string& filePath) = 0;
};

class IBaseScene : public IEventOperation,
                   public ICommandOperation,
                   public IChainOperation,
                   public ICoroutineManager,
                   public IMemoryDetector {
public:
    using IChainOperation::InitChainPoints;
    using IEventOperation::AddEvent;
    using IEventOperation::RemoveEvent;
    using IEventOperation::SendEvent;

    virtual const std::string& SceneName() const = 0;
    virtual void SetSceneCoroutine(engine::Component* host) = 0;
    virtual engine::Component* SceneCoroutine() const = 0;
    virtual void Add(const std::shared_ptr<SceneObject>& obj) = 0;
    virtual void Remove(SceneObject* obj) = 0;
    virtual void Update() = 0;
    virtual void Destroy() = 0;
    virtual void Init() = 0;
};

class BaseScene : public IBaseScene, public std::enable_shared_from_this<BaseScene> {
public:
    BaseScene() = default;
    ~BaseScene() override = default;
    BaseScene(const BaseScene&) = delete;
    BaseScene& operator=(const BaseScene&) = delete;

    using IBaseScene::AddEvent;
    using IBaseScene::InitChainPoints;
    using IBaseScene::RemoveEvent;
    using IBaseScene::SendEvent;

    // The class's short name, e.g. "GameScene".
    const std::string& SceneName() const override;
    void SetSceneCoroutine(engine::Component* host) override { SceneCoroutine_ = host; }
    engine::Component* SceneCoroutine() const override { return SceneCoroutine_.get(); }

    void Add(const std::shared_ptr<SceneObject>& obj) override;
    void Remove(SceneObject* obj) override;
    void Update() override;
    // Stops every task on the host, then OnDestroy().
    void Destroy() override;

    void AddEvent(std::type_index type, EventHandler handler) override { loop->AddEvent(type, std::move(handler)); }
    void RemoveEvent(std::type_index type, const EventHandler& handler) override { loop->RemoveEvent(type, handler); }
    void SendEvent(BaseEvent& ev) override { loop->SendEvent(ev); }
    void PostEvent(std::shared_ptr<BaseEvent> ev) override { loop->PostEvent(std::move(ev)); }

    void SendCmd(std::shared_ptr<ICommand> cmd) override { notifyController->SendCmd(std::move(cmd)); }
    void PostCmd(std::shared_ptr<ICommand> cmd) override { notifyController->PostCmd(std::move(cmd)); }
    void DispatchCmd() override { notifyController->DispatchCmd(); }
    void InitChainPoints(const std::vector<std::string>* names) override { notifyController->InitChainPoints(names); }

    // On this scene's host. Without a host (before the loader gave one, or after it went away)
    // starting logs an error and returns an empty handle; the routine never runs.
    engine::CoroutineHandle StartCoroutine(engine::Routine routine) override;
    void StopCoroutine(const engine::Routine& routine) override;
    void StopCoroutine(const engine::CoroutineHandle& handle) override;
    void StopAllCoroutines() override;
    // Forwards to CoroutineManager (which starts it on the current scene).
    engine::CoroutineHandle Delay(float seconds, DelayCallback callback, std::any param = {}) override;
    engine::CoroutineHandle StartCoroutine(engine::Component* owner, engine::Routine routine) override;
    engine::CoroutineHandle Delay(engine::Component* owner, float seconds, DelayCallback callback,
                                  std::any param = {}) override;

    bool MemoryReport(const std::string& filePath) override;

    // Hooks for subclasses; nothing here.
    void Init() override {}
    virtual void OnDestroy() {}

    // Read access for the report, the tests and the benchmark.
    const std::vector<std::shared_ptr<SceneObject>>& PreContainer() const { return preContainer; }
    const IIndexContainer<SceneObject>& GetUpdateContainer() const { return *updateContainer; }
    IEventLoop& Loop() const { return *loop; }
    NotifyController& Notify() const { return *notifyController; }

private:
    mutable std::string m_sceneName;
    std::vector<std::shared_ptr<SceneObject>> preContainer;
    std::unique_ptr<IIndexContainer<SceneObject>> updateContainer = std::make_unique<UpdateContainer>(64);
    std::unique_ptr<NotifyController> notifyController = std::make_unique<NotifyController>();
    std::unique_ptr<IEventLoop> loop = std::make_unique<EventLoop>();
    engine::Ref<engine::Component> SceneCoroutine_;
};

// Base of every scene class of the program: Init prepares the scene's panel canvas and its action
// controller; OnDestroy releases both.
class UniformScene : public BaseScene {
public:
    void Init() override;
    void OnDestroy() override;
};

}  // namespace Vorelle
