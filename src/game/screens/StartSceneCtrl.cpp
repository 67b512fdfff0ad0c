/*
 * Wires the start scene's buttons and energy display and routes a press on play into the play
 * scene. The press first tries to pay through DataManager: on success the energy icon flies and
 * the callback given to SetFlyTarget loads the scene, otherwise the AddPowAD panel opens. The two
 * alternative elements swap through NeedHide, run once from Start and again on each ad event until
 * OnDestroy unsubscribes.
 */
#include "game/screens/StartSceneCtrl.h"

#include <optional>

#include "framework/boot/GI.h"
#include "framework/scenes/PlayScene.h"
#include "framework/scenes/SceneController.h"
#include "game/data/DataManager.h"
#include "game/ports/CashPort.h"
#include "game/screens/AddPowAD.h"
#include "game/screens/PowCtrl.h"
#include "game/screens/PrivacyPanelCtrl.h"
#include "game/screens/SetPanelCtrl.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "services/GameUtility.h"
#include "framework/ports/IUIManager.h"

namespace {

void CreatePanel(const char* path) {
    IUIManager* ui = GI::UIMgr();
    if (!ui) return;
    if (PanelTemplate t = GameUtility::LoadPrefab(path)) ui->Create(t, std::any(), PanelMaskMode::Block);
}

}  // namespace

void StartSceneCtrl::Awake() {
    if (SetBtn) SetBtn->onClick.AddListener(this, [this] { ClickSet(); });
    if (PlayBtn) PlayBtn->onClick.AddListener(this, [this] { ToPlayScene(); });
    if (jigImage && CashPort::Get().IsOpen()) jigImage->SetActive(false);
    if (curPowCtrl) {
        engine::GameObject* target = nullptr;
        if (PlayBtn && PlayBtn->transform().childCount() > 0)
            target = PlayBtn->transform().GetChild(0)->gameObject();
        else if (PlayBtn)
            target = PlayBtn->gameObject();
        // ToPlayScene does not load the scene itself when there is a curPowCtrl, so without this
        // callback a paid press would lead nowhere.
        curPowCtrl->SetFlyTarget(this, target, [this] { LoadScene(); });
    }
    adEvent_.Add(this, [this] { NeedHide(); });
    LoadNextPPCount();
}

void StartSceneCtrl::Start() {
    // Covers a flag that is already set when the scene starts; the subscription handles later
    // changes.
    if (DataManager::Instance().IsHide) NeedHide();
    // Until answered nothing sends an identifier, so the question need not hold anything else up.
    PrivacyPanelCtrl::OpenIfUnanswered();
}

void StartSceneCtrl::OnDestroy() { adEvent_.Remove(); }

void StartSceneCtrl::NeedHide() {
    if (!DataManager::Instance().IsHide) return;
    if (truth1) truth1->SetActive(false);
    if (truth2) truth2->SetActive(true);
}

void StartSceneCtrl::ClickSet() { CreatePanel(SetPanelCtrl::kPath); }

void StartSceneCtrl::ToPlayScene() {
    if (DataManager::Instance().UsePow()) {
        // The point is already spent here, so a second press during the flight would pay again.
        if (PlayBtn) PlayBtn->interactable = false;
        if (curPowCtrl)
            curPowCtrl->StartFly();
        else
            LoadScene();
    } else {
        CreatePanel(AddPowAD::kPath);
    }
}

void StartSceneCtrl::LoadScene() { GI::SceneCtrl().LoadScene<PlayScene>(); }

void StartSceneCtrl::LoadNextPPCount() {
    if (std::optional<int> count = CashPort::Get().NextPPCount()) DataManager::Instance().nextPPCount = *count;
}

REGISTER_COMPONENT(StartSceneCtrl, FIELD(SetBtn), FIELD(PlayBtn), FIELD(jigImage), FIELD(curPowCtrl), FIELD(truth1),
                   FIELD(truth2))
