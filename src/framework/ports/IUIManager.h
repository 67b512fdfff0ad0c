#pragma once
// The panel manager: creates panels from templates under the scene's canvas, with an optional
// mask behind them, and keeps the list of open panels.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "framework/panels/PanelMaskMode.h"
#include "framework/panels/UIMonoBehaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Owner.h"

namespace engine {
class Template;
}

using PanelTemplate = std::shared_ptr<const engine::Template>;

class IUIManager {
public:
    virtual ~IUIManager() = default;
    // Finds the scene's "Canvas"; logs "UIManager does not found Canvas!" when there is none.
    virtual void InitCanvas() = 0;
    // Forgets the canvas and the entries of panels that go with it.
    virtual void ReleaseCanvas() = 0;
    virtual engine::GameObject* MainCanvas() const = 0;

    // Block mask, no parameter, no callback, under MainCanvas.
    virtual UIMonoBehaviour* Create(const PanelTemplate& prefab) = 0;
    // Template at a resource path (error line and null when missing).
    virtual UIMonoBehaviour* Create(const std::string& path) = 0;
    // No callback, under MainCanvas.
    virtual UIMonoBehaviour* Create(const PanelTemplate& prefab, const std::any& param, PanelMaskMode maskMode) = 0;
    // `callback` runs when the panel closes, while `owner` lives (a dead owner's never runs).
    virtual UIMonoBehaviour* Create(engine::Owner owner, const PanelTemplate& prefab, const std::any& param,
                                    PanelMaskMode maskMode, UIMonoBehaviour::ClosedCallback callback) = 0;
    virtual UIMonoBehaviour* Create(engine::Owner owner, const PanelTemplate& prefab, const std::any& param,
                                    PanelMaskMode maskMode, engine::GameObject* canvas,
                                    UIMonoBehaviour::ClosedCallback callback) = 0;
    // Forgets a panel that closes (UIMonoBehaviour::Close calls it).
    virtual void RemovePanel(UIMonoBehaviour* panel) = 0;
    // Open panels in order of creation.
    virtual const std::vector<engine::Ref<UIMonoBehaviour>>& GetAllPanel() const = 0;
    virtual int GetPanelCount() const = 0;
    // A 2-second toast; a null template means "FrameworkPrefabs/CW_Alert".
    virtual void Alert(const std::string& message, const PanelTemplate& prefab = nullptr) = 0;
};
