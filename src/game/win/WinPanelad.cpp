/*
 * Fills in the finished picture's line, connects the two buttons and moves the player on through
 * the panels helpers and PanelBoard. Init stores the picture and may swap this panel for the plain
 * one at once. The icon's fly target and the energy check both lead to ToNextImageScene, which
 * advances the board and then closes.
 */
#include "game/win/WinPanelad.h"

#include "game/data/DataManager.h"
#include "game/screens/PowCtrl.h"
#include "game/win/PanelParts.h"
#include "platform/core/Log.h"
#include "platform/core/Owner.h"
#include "platform/core/Registry.h"

std::string WinPanelad::LevelLine(int imageIndex) {
    return " You have completed <color=#FFE156>image " + std::to_string(imageIndex + 1) + "</color>";
}

void WinPanelad::Awake() {
    if (ReturnBtn) ReturnBtn->onClick.AddListener(this, [this] { ReturnBtnClick(); });
    if (NextBtn) NextBtn->onClick.AddListener(this, [this] { WillNextScene(); });
    GameCtrlObj = engine::GameObject::FindWithTag(PanelBoard::kTag);
    if (LevelText) LevelText->text = LevelLine(DataManager::Instance().curImageIndex);
    if (curPowCtrl)
        curPowCtrl->SetFlyTarget(this, panels::FlyTarget(NextBtn.get()), [this] { ToNextImageScene(); });
}

void WinPanelad::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    NomoSprite = panels::SpriteParam(param);
    HandOverIfHidden();
}

bool WinPanelad::HandOverIfHidden() {
    // Reads the flag afresh on each call, so a choice changed while the energy panel was open
    // counts too. NomoSprite must be set by now, since it is handed on.
    if (!DataManager::Instance().IsHide) return false;
    panels::Open(kPlainPath, std::any(NomoSprite), PanelMaskMode::Block);
    Close();
    return true;
}

void WinPanelad::ReturnBtnClick() { panels::LoadStartScene(); }

void WinPanelad::WillNextScene() {
    // The energy panel keeps its closing callback; it belongs to this panel.
    panels::GoNext("WinPanelad", GameCtrlObj.get(), ReturnBtn.get(), NextBtn.get(), curPowCtrl.get(),
                   [this] { ToNextImageScene(); }, this, [this](const std::any& result) {
                       // The energy panel can close after this one has stopped running; its result
                       // is then dropped.
                       if (IsRunning()) ShowImage(result);
                   });
}

void WinPanelad::ShowImage(const std::any&) { HandOverIfHidden(); }

void WinPanelad::ToNextImageScene() {
    PanelBoard(GameCtrlObj.get()).ToNextLevel(kWho);
    Close();
}

REGISTER_COMPONENT(WinPanelad, FIELD(ReturnBtn), FIELD(NextBtn), FIELD(LevelText), FIELD(curPowCtrl))
