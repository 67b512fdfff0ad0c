/*
 * Sends one back press to the first taker among ad, panel and scene, and stops there. Each stage
 * returns once it has handled or swallowed the press, so the order of the checks is the priority.
 */
#include "services/BackButton.h"

#include "framework/scenes/SceneController.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/input/Input.h"
#include "platform/vendor/HouseAds.h"
#include "services/ServicesLayer.h"
#include "services/UIManager.h"

namespace {

// A local static, so a layer can install the check at any point of start-up.
std::function<bool()>& BusyCheck() {
    static std::function<bool()> busy;
    return busy;
}

UIMonoBehaviour* TopPanel() {
    const auto& panels = UIManager::Instance().GetAllPanel();
    // Searched from the end of the list, which counts as the top; panels that are gone, not
    // running or hidden are passed over.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        UIMonoBehaviour* p = it->get();
        if (p && p->IsRunning() && p->gameObject()->activeInHierarchy()) return p;
    }
    return nullptr;
}

}  // namespace

void PressBackButton() {
    if (!engine::vendor::HouseAds::showingUnit().empty()) {
        engine::vendor::HouseAds::PressClose();
        return;
    }
    if (UIMonoBehaviour* panel = TopPanel()) {
        panel->OnBack();
        return;
    }
    if (engine::SceneManager::HasPendingLoad()) return;
    // The first test asks whether a check is installed, because calling an empty std::function
    // throws; the second call runs it.
    if (BusyCheck() && BusyCheck()()) return;
    auto& scenes = Vorelle::SceneController::Instance();
    Vorelle::IBaseScene* cur = scenes.CurScene();
    const std::string name = cur ? cur->SceneName() : std::string();
    if (!cur || Vorelle::SceneController::IsStartScene(name)) {
        engine::Application::Quit(0);
        return;
    }
    Vorelle::SceneType back = Vorelle::SceneController::BackSceneOf(name);
    if (back.empty()) {
        engine::Log::Info("Back: nothing to go back to from " + name);
        return;
    }
    scenes.LoadScene(back);
}

void SetBackBusyCheck(std::function<bool()> busy) { BusyCheck() = std::move(busy); }

void InstallBackButtonHandler() { engine::Input::SetBackHandler([] { PressBackButton(); }); }
