#include "game/GameLayer.h"

#include "framework/scenes/GameScene.h"
#include "framework/util/TypeName.h"
#include "game/data/DataManager.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "services/BackButton.h"
#include "services/ServicesLayer.h"

DECLARE_LAYER_COMPONENTS(game);

void RegisterGameLayer() {
    static const bool done = [] {
        RegisterServicesLayer();
        RegisterLayerComponents_game();
        InstallDataManagerSeams();
        // The board's buttons ignore input while a piece flies or the win sequence runs; so does back.
        SetBackBusyCheck([] {
            return engine::SceneManager::ActiveSceneName() == Vorelle::ShortTypeName(typeid(GameScene)) &&
                   DataManager::Instance().gameStatu != GameStaus::GS_Play;
        });
        return true;
    }();
    (void)done;
}
