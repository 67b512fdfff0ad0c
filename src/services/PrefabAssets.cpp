/*
 * Loads the example popup template through GameUtility and holds it in a static pointer, null
 * before Init() and after a failed load.
 */
#include "services/PrefabAssets.h"

#include "platform/core/Registry.h"
#include "services/GameUtility.h"

std::shared_ptr<const engine::Template> PrefabAssets::prefPanel_UIExample_Popup;

void PrefabAssets::Init() { LoadPrefabs_UIPannel(); }

void PrefabAssets::LoadPrefabs_UIPannel() {
    prefPanel_UIExample_Popup = GameUtility::LoadPrefab(pathPanel_UIExample_Popup);
}
