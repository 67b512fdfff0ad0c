#include "game/help/GivePlayerHelp.h"

#include "game/data/DataManager.h"
#include "game/help/ShowTipImage.h"
#include "game/win/PanelBoard.h"
#include "game/win/PanelParts.h"
#include "platform/core/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Tween.h"

namespace {
engine::Vec3 RectCentre(const engine::Transform& t) {
    engine::Vec3 c[4];
    t.GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, t.position().z};
}
}  // namespace

void GivePlayerHelp::Awake() {
    engine::Ref<GivePlayerHelp> self(this);
    if (CloseBtn) CloseBtn->onClick.AddListener([self] { if (self) self->CloseBtnClick(); });
}

void GivePlayerHelp::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    PlaceOverShowPictureButton();
    engine::SpritePtr sprite = panels::SpriteParam(param);
    if (!sprite) return;
    targetSprite = sprite;
    if (curImage) {
        panels::ShowPicture(curImage.get(), sprite);
        curImage->color = {1, 1, 1, 0};
    }
    if (MaskImage) MaskImage->color = {1, 1, 1, 0};
}

void GivePlayerHelp::PlaceOverShowPictureButton() {
    // The highlight must sit on the board's own button, wherever the scene put it.
    engine::GameObject* button = PanelBoard::Find().ShowPictureButton();
    if (!button || !CloseBtn) return;
    engine::Canvas::UpdateCanvases();
    const engine::Vec3 target = RectCentre(button->transform());
    const engine::Vec3 now = RectCentre(CloseBtn->transform());
    const engine::Vec3 at = CloseBtn->transform().position();
    CloseBtn->transform().SetPosition({at.x + target.x - now.x, at.y + target.y - now.y, at.z});
}

void GivePlayerHelp::Start() {
    if (!curImage || !CloseBtn) {
        Ready();
        return;
    }
    engine::Tweens::Color(*curImage, engine::Color::white(), kFadeSeconds);
    StartCoroutine(MoveIntoButton());
}

engine::Routine GivePlayerHelp::MoveIntoButton() {
    co_await engine::WaitSeconds(kHoldSeconds);
    if (!curImage || !CloseBtn) {
        Ready();
        co_return;
    }
    engine::Transform& picture = curImage->transform();
    picture.SetParent(&CloseBtn->transform(), true);
    engine::Tweens::Scale(picture, 0.1f, kShrinkSeconds);
    engine::Ref<GivePlayerHelp> self(this);
    engine::Tweens::LocalMove(picture, kIntoButton, kMoveSeconds).OnComplete([self] {
        if (self) self->Ready();
    });
}

void GivePlayerHelp::Ready() {
    if (curImage) curImage->gameObject()->SetActive(false);
    if (MaskImage) MaskImage->color = kVeil;
    canClick = true;
    if (CloseBtn && CloseBtn->transform().childCount() > 0)
        CloseBtn->transform().GetChild(0)->gameObject()->SetActive(true);
}

void GivePlayerHelp::CloseBtnClick() {
    if (!canClick || !IsRunning()) return;
    panels::Open(ShowTipImage::kPath, std::any(targetSprite), PanelMaskMode::ClickDisappear, &GivePlayerHelp::Tip);
    DataManager::Instance().gameStatu = GameStaus::GS_Play;
    Close();
}

void GivePlayerHelp::Tip(const std::any&) { PanelBoard::Find().GenTip("GivePlayerHelp"); }

REGISTER_COMPONENT(GivePlayerHelp, FIELD(curImage), FIELD(CloseBtn), FIELD(MaskImage), FIELD(targetSprite));
