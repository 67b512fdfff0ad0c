#pragma once
// Commands and the listeners told about them before they execute.
//
// Calling a command: every chain node, chain point by chain point in declared order and within a
// point in registration order; then every observer in slot order; then cmd.Excute(). Listeners may
// change the command, destroy themselves, or create new listeners (which join at once).
// SendCmd calls at once and then drains the posted queue unless a drain is running; PostCmd only
// queues. An error from a listener or Excute stops that command and propagates to the sender;
// the dispatching mark is cleared on every way out, so later dispatches still run.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/containers/SceneContainers.h"

namespace Vorelle {

class ICommand {
public:
    virtual ~ICommand() = default;
    virtual void Excute() = 0;
};

// Told about every command of its scene.
class INotify {
public:
    virtual ~INotify() = default;
    virtual void OnNotify(ICommand& cmd) = 0;
};

// Told before the observers, at its chain point. The chain point is read once, at registration;
// an empty one takes part in nothing.
class IChainNotify : public INotify {
public:
    virtual std::string ChainPoint() const = 0;
};

class IObserverController {
public:
    virtual ~IObserverController() = default;
    virtual void Add(const std::shared_ptr<SceneObject>& obj) = 0;
    virtual void Remove(SceneObject* obj) = 0;
    virtual void ObserverNotify(ICommand& cmd) = 0;
};

class IChainController {
public:
    virtual ~IChainController() = default;
    virtual void InitChainPoints(const std::vector<std::string>* names) = 0;
    virtual void Add(const std::shared_ptr<SceneObject>& obj) = 0;
    virtual void Remove(SceneObject* obj) = 0;
    virtual void ChainNotify(ICommand& cmd) = 0;
};

class INotifyController {
public:
    virtual ~INotifyController() = default;
    virtual void InitChainPoints(const std::vector<std::string>* names) = 0;
    virtual void Add(const std::shared_ptr<SceneObject>& obj) = 0;
    virtual void Remove(SceneObject* obj) = 0;
    virtual void SendCmd(std::shared_ptr<ICommand> cmd) = 0;
    virtual void PostCmd(std::shared_ptr<ICommand> cmd) = 0;
    virtual void DispatchCmd() = 0;
};

class ObserverController : public IObserverController {
public:
    void Add(const std::shared_ptr<SceneObject>& obj) override { observerContainer.Add(obj); }
    void Remove(SceneObject* obj) override { observerContainer.Remove(obj); }
    void ObserverNotify(ICommand& cmd) override;

private:
    ObserverContainer observerContainer{64};
};

class ChainController : public IChainController {
public:
    // Null does nothing; a name declared twice raises VorelleFrameworkException and declares nothing.
    void InitChainPoints(const std::vector<std::string>* names) override;
    void Add(const std::shared_ptr<SceneObject>& obj) override;
    void Remove(SceneObject* obj) override;
    void ChainNotify(ICommand& cmd) override;

    size_t ChainPointCount() const { return mainList.size(); }

private:
    std::vector<std::unique_ptr<ChainContainer>> mainList;
    std::unordered_map<std::string, ChainContainer*> chainDic;
};

class NotifyController : public INotifyController {
public:
    void InitChainPoints(const std::vector<std::string>* names) override { chainController->InitChainPoints(names); }
    void Add(const std::shared_ptr<SceneObject>& obj) override;
    void Remove(SceneObject* obj) override;
    void SendCmd(std::shared_ptr<ICommand> cmd) override;
    void PostCmd(std::shared_ptr<ICommand> cmd) override;
    void DispatchCmd() override;

    bool IsDispatching() const { return m_isDispatching; }
    size_t QueuedCount() const { return cmdQue.size(); }

private:
    void CallCmd(ICommand& cmd);

    std::unique_ptr<IObserverController> observerController = std::make_unique<ObserverController>();
    std::unique_ptr<IChainController> chainController = std::make_unique<ChainController>();
    std::deque<std::shared_ptr<ICommand>> cmdQue;
    bool m_isDispatching = false;
};

// The command that announces itself in the engine log.
class DoFlyCmd : public ICommand {
public:
    static std::shared_ptr<ICommand> Create() { return std::make_shared<DoFlyCmd>(); }
    void Excute() override;
};

}  // namespace Vorelle
