/*
 * Creates panels from templates under a canvas and lists those that are running. The Create
 * overloads lead to the longest one, which makes the mask, then the panel, stores the callback,
 * runs Init and lists the panel last. The framework reaches the manager through the seams
 * installed here, which also bind InitCanvas and ReleaseCanvas to its canvas hooks. List entries
 * can turn null when a panel is destroyed, so code that walks the list tests them first.
 */
#include "services/UIManager.h"
#include "services/ServicesLayer.h"

#include <algorithm>

#include "framework/boot/FrameworkSeams.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "services/GameUtility.h"

namespace {

bool IsUnder(const engine::GameObject* go, const engine::GameObject* ancestor) {
    // Starts at the object itself, so an object counts as under itself; a null object is under
    // nothing.
    for (const engine::GameObject* g = go; g; g = g->parent())
        if (g == ancestor) return true;
    return false;
}
}  // namespace

void InstallUIManagerHooks() {
    FrameworkSeams::RegisterUIManager([]() -> IUIManager* { return &UIManager::Instance(); });
    FrameworkSeams::RegisterCanvasHooks([] { UIManager::Instance().InitCanvas(); },
                                       [] { UIManager::Instance().ReleaseCanvas(); });
    engine::Engine::AddShutdownHook(engine::Owner::Process(), [] { UIManager::Instance().Reset(); });
}

UIManager& UIManager::Instance() {
    static UIManager* instance = new UIManager();  // process lifetime, never torn down at exit
    return *instance;
}

UIManager::UIManager() { prefabUIMask(); }

const PanelTemplate& UIManager::prefabUIMask() {
    // The flag, not the pointer, marks the load as done, so a missing mask template is looked for
    // once and not again for each panel.
    if (!m_maskLoaded) {
        m_maskLoaded = true;
        m_prefabUIMask = GameUtility::LoadPrefab(kMaskPath);
    }
    return m_prefabUIMask;
}

void UIManager::Reset() {
    m_mainCanvas = nullptr;
    panels.clear();
    m_prefabUIMask = nullptr;
    m_maskLoaded = false;  // the asset roots may differ next time
}

void UIManager::InitCanvas() {
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    // Assigned even when the search fails, so a canvas from an earlier scene is not kept.
    m_mainCanvas = canvas;
    if (!canvas) engine::Log::Error("UIManager does not found Canvas!");
}

void UIManager::ReleaseCanvas() {
    // Panels under the released canvas go with its scene without Close(): drop their entries,
    // and those of panels already gone. Panels on another canvas stay listed.
    engine::GameObject* canvas = m_mainCanvas.get();
    // The null test comes first because the later ones dereference p. Without a main canvas, just
    // the gone and dying panels are dropped.
    std::erase_if(panels, [canvas](const engine::Ref<UIMonoBehaviour>& p) {
        return !p || p->destroyPending() || (canvas && IsUnder(p->gameObject(), canvas));
    });
    m_mainCanvas = nullptr;
}

UIMonoBehaviour* UIManager::Create(const PanelTemplate& prefab) {
    return Create(prefab, std::any(), PanelMaskMode::Block);
}

UIMonoBehaviour* UIManager::Create(const std::string& path) {
    auto prefab = GameUtility::LoadPrefab(path);
    if (!prefab) return nullptr;
    return Create(prefab);
}

UIMonoBehaviour* UIManager::Create(const PanelTemplate& prefab, const std::any& param, PanelMaskMode maskMode) {
    // MainCanvas() may be null here; the full overload reports that as an error.
    return Create(nullptr, prefab, param, maskMode, MainCanvas(), nullptr);
}

UIMonoBehaviour* UIManager::Create(engine::Owner owner, const PanelTemplate& prefab, const std::any& param,
                                   PanelMaskMode maskMode, UIMonoBehaviour::ClosedCallback callback) {
    return Create(std::move(owner), prefab, param, maskMode, MainCanvas(), std::move(callback));
}

UIMonoBehaviour* UIManager::Create(engine::Owner owner, const PanelTemplate& prefab, const std::any& param,
                                   PanelMaskMode maskMode, engine::GameObject* canvas,
                                   UIMonoBehaviour::ClosedCallback callback) {
    if (!prefab) {
        engine::Log::Error("UIManager.Create: no panel template");
        return nullptr;
    }
    if (!canvas) {
        engine::Log::Error("UIManager.Create: no canvas for " + prefab->file());
        return nullptr;
    }
    // Stays null for PanelMaskMode::None and when the mask template is missing; the panel is then
    // shown without a mask.
    engine::GameObject* maskObject = nullptr;
    if (maskMode == PanelMaskMode::Block || maskMode == PanelMaskMode::ClickDisappear) {
        // Created first, so it lies right behind the panel and above everything before it.
        if (const auto& maskPrefab = prefabUIMask()) maskObject = maskPrefab->Instantiate(canvas);
    }
    engine::GameObject* root = prefab->Instantiate(canvas);
    if (!root) {
        // The mask is already on the canvas and would stay there with no panel to take it away.
        if (maskObject) engine::GameObject::Destroy(maskObject);
        engine::Log::Error("UIManager.Create: cannot instantiate " + prefab->file());
        return nullptr;
    }
    UIMonoBehaviour* panel = root->GetComponent<UIMonoBehaviour>();
    // A template without a panel component gets the base one, so it can be masked, given a
    // callback and listed like the others.
    if (!panel) panel = root->AddComponent<UIMonoBehaviour>();
    // Init runs the panel's own code, which may destroy it; this reference tells afterwards
    // whether it still exists.
    engine::Ref<UIMonoBehaviour> ref(panel);
    if (maskObject) panel->InitMask(maskObject, maskMode == PanelMaskMode::ClickDisappear);
    // Stored before Init, so a panel that closes itself there already has its callback. An empty
    // callback stays null instead of being wrapped into one that looks set.
    panel->m_closedCallback = callback ? UIMonoBehaviour::ClosedCallback(engine::Owned(std::move(owner), std::move(callback)))
                                       : nullptr;
    panel->Init(param);
    // A panel that closed itself inside Init is not listed again.
    if (ref && panel->IsRunning() &&
        std::find_if(panels.begin(), panels.end(), [panel](const auto& p) { return p.get() == panel; }) ==
            panels.end())
        panels.push_back(ref);
    // Null once the panel object is gone, so callers must check the result.
    return ref.get();
}

void UIManager::RemovePanel(UIMonoBehaviour* panel) {
    // Does nothing for an unlisted panel; a null argument drops the entries whose panel is gone.
    std::erase_if(panels, [panel](const engine::Ref<UIMonoBehaviour>& p) { return p.get() == panel; });
}

void UIManager::Alert(const std::string& message, const PanelTemplate& prefab) {
    // The stock alert is loaded only when the caller gives no template.
    PanelTemplate t = prefab ? prefab : GameUtility::LoadPrefab(kAlertPath);
    if (!t) return;
    // The message travels as a std::string, the exact type the alert must cast its parameter to.
    Create(t, std::any(message), PanelMaskMode::None);
}
