/*
 * Declares the panel manager, one object that holds the current canvas, the list of running panels
 * and the mask template. Panels come in through the Create overloads or Alert and leave through
 * RemovePanel, while ReleaseCanvas drops those that go with their canvas.
 */
#pragma once
#include "framework/ports/IUIManager.h"

class UIManager : public IUIManager {
public:
    static constexpr const char* kMaskPath = "FrameworkPrefabs/UIMask";
    static constexpr const char* kAlertPath = "FrameworkPrefabs/CW_Alert";

    // Created on first use; loads the mask template then.
    static UIManager& Instance();

    void InitCanvas() override;
    void ReleaseCanvas() override;
    // Null until a canvas is set, and again after ReleaseCanvas or Reset.
    engine::GameObject* MainCanvas() const override { return m_mainCanvas.get(); }

    UIMonoBehaviour* Create(const PanelTemplate& prefab) override;
    // Returns null when no template can be loaded from `path`.
    UIMonoBehaviour* Create(const std::string& path) override;
    UIMonoBehaviour* Create(const PanelTemplate& prefab, const std::any& param, PanelMaskMode maskMode) override;
    UIMonoBehaviour* Create(engine::Owner owner, const PanelTemplate& prefab, const std::any& param,
                            PanelMaskMode maskMode, UIMonoBehaviour::ClosedCallback callback) override;
    // Does the work for the other overloads. `canvas` need not be the main canvas, and `callback`
    // may be empty.
    UIMonoBehaviour* Create(engine::Owner owner, const PanelTemplate& prefab, const std::any& param,
                            PanelMaskMode maskMode, engine::GameObject* canvas,
                            UIMonoBehaviour::ClosedCallback callback) override;
    // An entry may be null if its panel was destroyed without RemovePanel; check each before use.
    const std::vector<engine::Ref<UIMonoBehaviour>>& GetAllPanel() const override { return panels; }
    int GetPanelCount() const override { return static_cast<int>(panels.size()); }
    void Alert(const std::string& message, const PanelTemplate& prefab = nullptr) override;
    // Takes a closing panel off the list.
    void RemovePanel(UIMonoBehaviour* panel) override;

    // Makes `canvas` the panel parent (a host without scenes, tests).
    void SetMainCanvas(engine::GameObject* canvas) { m_mainCanvas = canvas; }
    // Loads the template on the first call after construction or Reset; null when it could not be
    // loaded.
    const PanelTemplate& prefabUIMask();
    // Forgets canvas and panels, reloads the mask template (engine shutdown).
    void Reset();

private:
    UIManager();
    engine::Ref<engine::GameObject> m_mainCanvas;
    PanelTemplate m_prefabUIMask;
    // True once a load was tried, even if it found nothing.
    bool m_maskLoaded = false;
    std::vector<engine::Ref<UIMonoBehaviour>> panels;
};
