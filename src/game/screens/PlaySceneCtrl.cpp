#include "game/screens/PlaySceneCtrl.h"

#include "framework/boot/GI.h"
#include "game/board/PieceCutter.h"
#include "game/screens/SetPanelCtrl.h"
#include "platform/core/Registry.h"
#include "services/GameUtility.h"
#include "services/IUIManager.h"

void PlaySceneCtrl::Awake() {
    if (SetBtn) SetBtn->onClick.AddListener(this, [this] { OpenSet(); });
}

void PlaySceneCtrl::Start() {
    // The shapes' masks are made while the player chooses, not when the first board is cut.
    PieceCutter::KeepMasksOf(kPiecesPath);
}

void PlaySceneCtrl::OpenSet() {
    IUIManager* ui = GI::UIMgr();
    if (!ui) return;
    if (PanelTemplate t = GameUtility::LoadPrefab(SetPanelCtrl::kPath))
        ui->Create(t, std::any(), PanelMaskMode::Block, nullptr);
}

REGISTER_COMPONENT(PlaySceneCtrl, FIELD(SetBtn))
