#pragma once
// A small static cache of example templates. Nothing calls Init() in the game.
#include <memory>

namespace engine {
class Template;
}

class PrefabAssets {
public:
    static constexpr const char* pathPanel_UIExample_Popup = "ExamplePrefabs/Popup";
    static std::shared_ptr<const engine::Template> prefPanel_UIExample_Popup;

    static void Init();
    static void LoadPrefabs_UIPannel();
    static void LoadPrefabs_BattleScene() {}
    static void LoadPrefabs_ExploreScene() {}
    static void LoadPrefabs_PlotScene() {}
    static void LoadPrefabs_TestPanel() {}
};
