/*
 * Routes commands to listeners and then executes them. Registration sorts objects by type: chain
 * nodes go to the container of their chain point, other listeners to one observer container, and
 * the rest are ignored. Sent and posted commands share CallCmd, so both take the same path, and
 * m_isDispatching keeps drains from nesting.
 */
#include "framework/commands/NotifyController.h"

#include "framework/log/VorelleFrameworkLog.h"
#include "platform/core/Log.h"

namespace Vorelle {

void ObserverController::ObserverNotify(ICommand& cmd) {
    for (const auto& obj : observerContainer)
        if (auto* n = dynamic_cast<INotify*>(obj.get())) n->OnNotify(cmd);
}

void ChainController::InitChainPoints(const std::vector<std::string>* names) {
    if (!names) return;
    // The whole list is checked before anything is added, against earlier calls and against
    // itself: for "a", "b", "a", the entry at i = 2 matches j = 0 and throws.
    for (size_t i = 0; i < names->size(); ++i) {
        const std::string& n = (*names)[i];
        bool repeated = chainDic.count(n) != 0;
        for (size_t j = 0; j < i && !repeated; ++j) repeated = (*names)[j] == n;
        if (repeated) throw VorelleFrameworkException("InitChainPoints: chain point declared twice: " + n);
    }
    for (const std::string& n : *names) {
        mainList.push_back(std::make_unique<ChainContainer>());
        // The raw pointer stays valid when mainList grows, because only the owning unique_ptrs
        // move.
        chainDic[n] = mainList.back().get();
    }
}

void ChainController::Add(const std::shared_ptr<SceneObject>& obj) {
    auto* node = dynamic_cast<IChainNotify*>(obj.get());
    if (!node) return;
    std::string point = node->ChainPoint();
    if (point.empty()) return;
    auto it = chainDic.find(point);
    if (it == chainDic.end()) {
        VorelleFrameworkLog::Error("添加节点错误 : 没有找到Chain挂载点");
        return;
    }
    it->second->Add(obj);
}

void ChainController::Remove(SceneObject* obj) {
    auto* node = dynamic_cast<IChainNotify*>(obj);
    if (!node) return;
    // The point is asked for again here, so a node must still return the name it was added under
    // for its container to be found.
    std::string point = node->ChainPoint();
    if (point.empty()) return;
    auto it = chainDic.find(point);
    if (it == chainDic.end()) {
        VorelleFrameworkLog::Error("删除节点错误 : 没有找到Chain挂载点");
        return;
    }
    it->second->Remove(obj);
}

void ChainController::ChainNotify(ICommand& cmd) {
    // Index loop: InitChainPoints is not called during a notification, but stay safe if it is.
    for (size_t i = 0; i < mainList.size(); ++i)
        for (const auto& obj : *mainList[i])
            if (auto* n = dynamic_cast<INotify*>(obj.get())) n->OnNotify(cmd);
}

void NotifyController::Add(const std::shared_ptr<SceneObject>& obj) {
    // IChainNotify is also an INotify, so it is tested first; the other order would file chain
    // nodes as observers.
    if (dynamic_cast<IChainNotify*>(obj.get())) chainController->Add(obj);
    else if (dynamic_cast<INotify*>(obj.get())) observerController->Add(obj);
}

void NotifyController::Remove(SceneObject* obj) {
    if (dynamic_cast<IChainNotify*>(obj)) chainController->Remove(obj);
    else if (dynamic_cast<INotify*>(obj)) observerController->Remove(obj);
}

void NotifyController::CallCmd(ICommand& cmd) {
    chainController->ChainNotify(cmd);
    observerController->ObserverNotify(cmd);
    cmd.Excute();
}

void NotifyController::SendCmd(std::shared_ptr<ICommand> cmd) {
    if (!cmd) {
        VorelleFrameworkLog::Error("SendCmd: null command ignored");
        return;
    }
    CallCmd(*cmd);
    // The mark is not set while cmd itself is called, so a SendCmd made by one of its listeners
    // drains the queue before cmd executes.
    if (!m_isDispatching) DispatchCmd();
}

void NotifyController::PostCmd(std::shared_ptr<ICommand> cmd) {
    if (!cmd) {
        VorelleFrameworkLog::Error("PostCmd: null command ignored");
        return;
    }
    cmdQue.push_back(std::move(cmd));
}

void NotifyController::DispatchCmd() {
    if (m_isDispatching) return;
    // Cleared on every way out: an error from a listener or Excute must not block later dispatches.
    struct Mark {
        bool& flag;
        explicit Mark(bool& f) : flag(f) { flag = true; }
        ~Mark() { flag = false; }
    } mark(m_isDispatching);
    while (!cmdQue.empty()) {
        // Taken off the queue before the call, so a command that throws is not run again; those
        // behind it wait for the next dispatch. Commands posted during the call join this same
        // drain.
        std::shared_ptr<ICommand> cmd = std::move(cmdQue.front());
        cmdQue.pop_front();
        CallCmd(*cmd);
    }
}

void DoFlyCmd::Excute() { engine::Log::Info("执行Cmd"); }

}  // namespace Vorelle
