#include "game/win/WinPanelad.h"

#include "game/data/DataManager.h"
#include "game/screens/PowCtrl.h"
#include "game/win/PanelParts.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

std::string WinPanelad::LevelLine(int imageIndex) {
    return " You have completed <color=#FFE156>image " + std::to_string(imageIndex + 1) + "</color>";
}

void WinPanelad::Awake() {
    engine::Ref<WinPanelad> self(this);
    if (ReturnBtn) ReturnBtn->onClick.AddListener([self] { if (self) self->ReturnBtnClick(); });
    if (NextBtn) NextBtn->onClick.AddListener([self] { if (self) self->WillNextScene(); });
    GameCtrlObj = engine::GameObject::FindWithTag(PanelBoard::kTag);
    if (LevelText) LevelText->text = LevelLine(DataManager::Instance().curImageIndex);
    if (curPowCtrl)
        curPowCtrl->SetFlyTarget(panels::FlyTarget(NextBtn.get()), [self] { if (self) self->ToNextImageScene(); });
}

void WinPanelad::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    NomoSprite = panels::SpriteParam(param);
    HandOverIfHidden();
}

bool WinPanelad::HandOverIfHidden() {
    if (!DataManager::Instance().IsHide) return false;
    panels::Open(kPlainPath, std::any(NomoSprite), PanelMaskMode::Block);
    Close();
    return true;
}

void WinPanelad::ReturnBtnClick() { panels::LoadStartScene(); }

void WinPanelad::WillNextScene() {
    engine::Ref<WinPanelad> self(this);
    panels::GoNext("WinPanelad", GameCtrlObj.get(), ReturnBtn.get(), NextBtn.get(), curPowCtrl.get(),
                   [this] { ToNextImageScene(); }, [self](const std::any& result) {
                       if (self && self->IsRunning()) self->ShowImage(result);
                   });
}

void WinPanelad::ShowImage(const std::any&) { HandOverIfHidden(); }

void WinPanelad::ToNextImageScene() {
    PanelBoard(GameCtrlObj.get()).ToNextLevel(kWho);
    Close();
}

REGISTER_COMPONENT(WinPanelad, FIELD(ReturnBtn), FIELD(NextBtn), FIELD(LevelText), FIELD(curPowCtrl))
