/*
 * Runs the game's start-up wiring once per process: a registration call for each component type
 * declared below, then the data manager's seams, then the check that tells the back button when to
 * hold off. The work sits in the initialiser of a function-local static, so later calls of
 * RegisterGameLayer fall straight through.
 */
#include "game/GameLayer.h"

#include "framework/scenes/GameScene.h"
#include "framework/util/TypeName.h"
#include "game/data/DataManager.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "services/BackButton.h"

// Each component takes two entries, a declaration in this list and a call in RegisterGameLayer.
// With the declaration alone, nothing here runs its registration.
DECLARE_COMPONENT_REGISTRATION(AddPowAD);
DECLARE_COMPONENT_REGISTRATION(AddTipPanelCtrl);
DECLARE_COMPONENT_REGISTRATION(Appraise64);
DECLARE_COMPONENT_REGISTRATION(AppraiseStar);
DECLARE_COMPONENT_REGISTRATION(BtnTween);
DECLARE_COMPONENT_REGISTRATION(ContinueCtrl);
DECLARE_COMPONENT_REGISTRATION(GameCtrl);
DECLARE_COMPONENT_REGISTRATION(GetSecondTip);
DECLARE_COMPONENT_REGISTRATION(GirdItem);
DECLARE_COMPONENT_REGISTRATION(GivePlayerHelp);
DECLARE_COMPONENT_REGISTRATION(HideWood);
DECLARE_COMPONENT_REGISTRATION(LoadDianTween);
DECLARE_COMPONENT_REGISTRATION(LoadPress);
DECLARE_COMPONENT_REGISTRATION(LoadResourTu);
DECLARE_COMPONENT_REGISTRATION(LoadStartTween);
DECLARE_COMPONENT_REGISTRATION(MenuPanelCtrl);
DECLARE_COMPONENT_REGISTRATION(NomeWinPanel);
DECLARE_COMPONENT_REGISTRATION(PlayBtnTween);
DECLARE_COMPONENT_REGISTRATION(PlaySceneCtrl);
DECLARE_COMPONENT_REGISTRATION(PlayWin);
DECLARE_COMPONENT_REGISTRATION(PowCtrl);
DECLARE_COMPONENT_REGISTRATION(SetPanelCtrl);
DECLARE_COMPONENT_REGISTRATION(ShowTipImage);
DECLARE_COMPONENT_REGISTRATION(StartSceneCtrl);
DECLARE_COMPONENT_REGISTRATION(TimeMove);
DECLARE_COMPONENT_REGISTRATION(TitleSpark);
DECLARE_COMPONENT_REGISTRATION(WinPanelad);
DECLARE_COMPONENT_REGISTRATION(WoodTween);

void RegisterGameLayer() {
    // The language runs this initialiser once even when threads race. If a step throws, the static
    // stays unset and the next call starts again from the first registration. Nothing called
    // inside may call RegisterGameLayer, since re-entering the initialiser is undefined.
    static const bool done = [] {
        RegisterComponent_AddPowAD();
        RegisterComponent_AddTipPanelCtrl();
        RegisterComponent_Appraise64();
        RegisterComponent_AppraiseStar();
        RegisterComponent_BtnTween();
        RegisterComponent_ContinueCtrl();
        RegisterComponent_GameCtrl();
        RegisterComponent_GetSecondTip();
        RegisterComponent_GirdItem();
        RegisterComponent_GivePlayerHelp();
        RegisterComponent_HideWood();
        RegisterComponent_LoadDianTween();
        RegisterComponent_LoadPress();
        RegisterComponent_LoadResourTu();
        RegisterComponent_LoadStartTween();
        RegisterComponent_MenuPanelCtrl();
        RegisterComponent_NomeWinPanel();
        RegisterComponent_PlayBtnTween();
        RegisterComponent_PlaySceneCtrl();
        RegisterComponent_PlayWin();
        RegisterComponent_PowCtrl();
        RegisterComponent_SetPanelCtrl();
        RegisterComponent_ShowTipImage();
        RegisterComponent_StartSceneCtrl();
        RegisterComponent_TimeMove();
        RegisterComponent_TitleSpark();
        RegisterComponent_WinPanelad();
        RegisterComponent_WoodTween();
        InstallDataManagerSeams();
        // The board's buttons ignore input while a piece flies or the win sequence runs; so does back.
        SetBackBusyCheck([] {
            // Evaluated afresh at each query, because the lambda captures nothing. The scene test
            // comes first, so outside GameScene the answer is false whatever state gameStatu was
            // left in. The comparison needs the scene's name to equal the class's short type name.
            return engine::SceneManager::ActiveSceneName() == Vorelle::ShortTypeName(typeid(GameScene)) &&
                   DataManager::Instance().gameStatu != GameStaus::GS_Play;
        });
        return true;
    }();
    (void)done;
}
