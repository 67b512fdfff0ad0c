#include "framework/panels/UIMonoBehaviour.h"

#include "framework/boot/FrameworkSeams.h"
#include "framework/ports/IUIManager.h"
#include "framework/tasks/CoroutineManager.h"
#include "platform/core/Registry.h"
#include "platform/ui/input/EventHandlers.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"

namespace {

// Sits on a ClickDisappear mask: a click there closes the panel behind which it lies.
class PanelMaskClick : public engine::Component, public engine::IPointerClickHandler {
public:
    engine::Ref<UIMonoBehaviour> panel;
    void OnPointerClick(engine::PointerEventData&) override {
        if (panel) panel->OnClick_Mask();
    }
};

engine::Button* FindCloseButton(engine::GameObject* go) {
    if (!go->activeInHierarchy()) return nullptr;
    if (go->name() == "Close" || go->name() == "CloseBtn") {
        auto* b = go->GetComponent<engine::Button>();
        if (b && b->enabled() && b->IsInteractable()) return b;
    }
    for (const auto& child : go->children())
        if (engine::Button* b = FindCloseButton(child.get())) return b;
    return nullptr;
}

engine::Routine WaitWhileRunning(engine::Ref<UIMonoBehaviour> panel) {
    if (!panel || !panel->IsRunning()) co_return;
    // Also ends when the panel vanishes without Close (its scene went away). The awaiter is a
    // named local: g++ 12 destroys a capturing lambda inside a co_await expression twice.
    engine::WaitWhile running([panel] { return panel && panel->IsRunning(); });
    co_await running;
}

}  // namespace

void UIMonoBehaviour::Init(const std::any& /*param*/) {}

void UIMonoBehaviour::InitMask(engine::GameObject* maskObject, bool clickDisappear) {
    mask = maskObject;
    maskClosesOnClick_ = maskObject && clickDisappear;
    if (!maskClosesOnClick_) return;
    auto* click = maskObject->AddComponent<PanelMaskClick>();
    click->panel = this;
}

void UIMonoBehaviour::SetMaskColor(engine::Color color) {
    if (!mask) return;
    if (auto* image = mask->GetComponent<engine::Image>()) image->color = color;
}

void UIMonoBehaviour::OnClick_Mask() { Close(); }

bool UIMonoBehaviour::OnBack() {
    if (!m_running) return false;
    if (maskClosesOnClick_ && mask) {
        OnClick_Mask();
        return true;
    }
    // The button's own listeners run, so the panel closes its usual way (sounds, bookkeeping).
    if (engine::Button* close = FindCloseButton(gameObject())) {
        close->Press();
        return true;
    }
    return false;
}

void UIMonoBehaviour::Close() {
    if (!m_running) return;  // closing twice must not report twice
    m_running = false;
    if (IUIManager* panels = FrameworkSeams::UIManager()) panels->RemovePanel(this);
    engine::GameObject::Destroy(gameObject());
    if (mask) engine::GameObject::Destroy(mask.get());
    for (auto& task : waitCloseTasks_) engine::Coroutines::Stop(task);
    waitCloseTasks_.clear();
    if (m_closedCallback) {
        auto callback = m_closedCallback;  // the callback may replace its own slot
        callback(Result);
    }
}

engine::CoroutineHandle UIMonoBehaviour::WaitClose() {
    auto handle = Vorelle::CoroutineManager::Instance().StartCoroutine(WaitWhileRunning(this));
    if (handle) waitCloseTasks_.push_back(handle);
    return handle;
}

REGISTER_COMPONENT(UIMonoBehaviour)
