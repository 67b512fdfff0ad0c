/*
 * Runs a win panel that holds back its two buttons until the picture's zoom ends, then lets the
 * player leave or pay for the next picture. Init shows the picture it is given and looks up the
 * board object, which ClickNext passes to panels::GoNext. After payment both routes, the energy
 * flight set up in Awake and the direct call, end in ToNextImageScene.
 */
#include "game/win/NomeWinPanel.h"

#include "game/data/DataManager.h"
#include "game/screens/PowCtrl.h"
#include "game/win/PanelParts.h"
#include "game/win/PlayWin.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/runtime/Tween.h"

void NomeWinPanel::Awake() {
    if (ReturnBtn) ReturnBtn->onClick.AddListener(this, [this] { ClickReturn(); });
    if (NextBtn) NextBtn->onClick.AddListener(this, [this] { ClickNext(); });
    panels::SetActive(ReturnBtn.get(), false);
    panels::SetActive(NextBtn.get(), false);
    if (curPowCtrl)
        curPowCtrl->SetFlyTarget(this, panels::FlyTarget(NextBtn.get()), [this] { ToNextImageScene(); });
}

void NomeWinPanel::OnEnable() {
    // Without a picture there is no tween whose completion could reveal the buttons, so they
    // appear at once; otherwise the player would be stuck.
    if (!ShowImage) {
        RevealButtons();
        return;
    }
    engine::Tweens::Scale(this, ShowImage->transform(), PlayWin::kZoomScale, PlayWin::kZoomSeconds)
        .OnComplete([this] { RevealButtons(); });
}

void NomeWinPanel::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    if (engine::SpritePtr sprite = panels::SpriteParam(param))
        panels::ShowPicture(ShowImage ? ShowImage->GetComponent<engine::Image>() : nullptr, sprite);
    else
        engine::Log::Warning("NomeWinPanel: no picture sprite given; the panel keeps its placeholder");
    // May be null; GoNext then refuses before any energy is spent.
    GameCtrlObj = engine::GameObject::FindWithTag(PanelBoard::kTag);
}

void NomeWinPanel::RevealButtons() {
    panels::SetActive(ReturnBtn.get(), true);
    panels::SetActive(NextBtn.get(), true);
}

void NomeWinPanel::ClickReturn() { panels::LoadStartScene(); }

void NomeWinPanel::ClickNext() {
    panels::GoNext("NomeWinPanel", GameCtrlObj.get(), ReturnBtn.get(), NextBtn.get(), curPowCtrl.get(),
                   [this] { ToNextImageScene(); });
}

void NomeWinPanel::ToNextImageScene() {
    PanelBoard(GameCtrlObj.get()).ToNextLevel(kWho);
    Close();
}

REGISTER_COMPONENT(NomeWinPanel, FIELD(ShowImage), FIELD(ReturnBtn), FIELD(NextBtn), FIELD(curPowCtrl))
