/*
 * Carries the picture into a button and then waits for a tap on it. Init lays CloseBtn over the
 * board's show-picture button and makes a given picture transparent; Start fades it in and leaves
 * the flight to the coroutine MoveIntoButton, whose tweens end in Ready. Without a picture image
 * or a button, the flight is skipped and Ready runs directly. Ready alone sets canClick, so
 * CloseBtnClick ignores earlier taps.
 */
#include "game/help/GivePlayerHelp.h"

#include <algorithm>

#include "game/data/DataManager.h"
#include "game/help/ShowTipImage.h"
#include "game/win/PanelBoard.h"
#include "game/win/PanelParts.h"
#include "platform/core/Registry.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/render/Graphic.h"
#include "platform/ui/runtime/Tween.h"

namespace {
// Averages two opposite world corners, which gives the middle of the rectangle wherever its pivot
// lies; position() would give the pivot.
engine::Vec3 RectCentre(const engine::Transform& t) {
    engine::Vec3 c[4];
    t.GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, t.position().z};
}
}  // namespace

void GivePlayerHelp::Awake() {
    if (CloseBtn) CloseBtn->onClick.AddListener(this, [this] { CloseBtnClick(); });
}

void GivePlayerHelp::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    // Comes before the sprite check, so the button is in place even when no picture was passed.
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
    // The highlight must sit on the board's own button, wherever and however the scene made it.
    engine::GameObject* button = PanelBoard::Find().ShowPictureButton();
    if (button && CloseBtn) {
        engine::Canvas::UpdateCanvases();
        engine::Transform& t = CloseBtn->transform();
        const engine::Vec2 size = button->transform().rect().size();
        // Only with coinciding anchors is the size delta the size itself. The size must also be
        // positive because the pivot divides by it: at 200 wide the pivot is 0.5 + 67/200 = 0.835,
        // so the origin lies 167 from the left edge, and 67 back from it is 100, the centre.
        if (t.anchorMin() == t.anchorMax() && size.x > 0 && size.y > 0) {
            t.SetSizeDelta(size);
            // The shrinking picture ends at kIntoButton from the origin: make that the centre.
            t.SetPivot({0.5f - kIntoButton.x / size.x, 0.5f - kIntoButton.y / size.y});
            engine::Canvas::UpdateCanvases();
        }
        const engine::Vec3 target = RectCentre(button->transform());
        const engine::Vec3 now = RectCentre(t);
        const engine::Vec3 at = t.position();
        // Shifts by the distance between the two centres, since the position set here is that of
        // the pivot, which is usually off centre. The z of CloseBtn stays.
        t.SetPosition({at.x + target.x - now.x, at.y + target.y - now.y, at.z});
        CopyLook(button);
    }
    PlaceHint();
}

void GivePlayerHelp::CopyLook(engine::GameObject* button) {
    // The highlight must remain child 0 of CloseBtn, because PlaceHint and Ready take it by
    // position.
    engine::GameObject* look = engine::Clone(button, CloseBtn->gameObject());
    if (!look) return;
    look->SetName("BoardButton");
    engine::Transform& t = look->transform();
    // Anchors on the parent's corners with a zero size delta stretch the copy over the whole of
    // CloseBtn.
    t.SetAnchorMin({0, 0});
    t.SetAnchorMax({1, 1});
    t.SetPivot({0.5f, 0.5f});
    t.SetSizeDelta({0, 0});
    t.SetAnchoredPosition({0, 0});
    t.SetLocalScale({1, 1, 1});
    t.SetLocalRotationZ(0);
    look->SetActive(true);
    // Only a look: taps go to CloseBtn.
    for (auto* g : look->GetComponentsInChildren<engine::Graphic>(true)) g->raycastTarget = false;
    // Reached only once a copy exists; if cloning fails, the button keeps its own face.
    if (engine::GameObject* face = CloseBtn->gameObject()->FindChild("Face")) face->SetActive(false);
}

void GivePlayerHelp::PlaceHint() {
    if (!CloseBtn || CloseBtn->transform().childCount() == 0) return;
    engine::GameObject* highlight = CloseBtn->transform().GetChild(0)->gameObject();
    engine::GameObject* hand = highlight->FindChild("Hand");
    engine::GameObject* hint = highlight->FindChild("Hint");
    engine::Canvas::UpdateCanvases();
    const engine::Transform& t = CloseBtn->transform();
    const engine::Vec3 button = RectCentre(t);
    engine::Vec3 screen[4];
    transform().GetWorldCorners(screen);  // the panel covers the screen
    // World units per local unit of the button: corners are in world space, while anchored
    // positions and rect sizes are local.
    const float scale = t.lossyScale().x > 0 ? t.lossyScale().x : 1.0f;
    const float half = t.rect().height / 2;
    // Towards the middle of the screen: below a button in the upper half, above one in the lower.
    const float dir = button.y > (screen[0].y + screen[2].y) / 2 ? -1.0f : 1.0f;
    if (hand) {
        hand->transform().SetAnchoredPosition({0, dir * (half + kHandGap)});
        hand->transform().SetLocalRotationZ(dir < 0 ? 10.0f : 170.0f);
    }
    if (hint) {
        // Keeps the hint's edge 48 local units inside the screen. At scale 1, a hint 400 wide has
        // a margin of 248; on a screen from 0 to 1080, a button at x 1000 has its hint clamped to
        // 832, an offset of -168.
        const float margin = (48 + hint->transform().rect().width / 2) * scale;
        float x = button.x;
        // A narrower screen would give std::clamp a lower bound above the upper one, which is
        // undefined, so the hint then stays centred on the button.
        if (screen[2].x - screen[0].x > 2 * margin) x = std::clamp(x, screen[0].x + margin, screen[2].x - margin);
        hint->transform().SetAnchoredPosition({(x - button.x) / scale, dir * (half + kHintGap)});
    }
}

void GivePlayerHelp::Start() {
    if (!curImage || !CloseBtn) {
        Ready();
        return;
    }
    engine::Tweens::Color(this, *curImage, engine::Color::white(), kFadeSeconds);
    // The hold runs alongside the fade: of its 1 s, the first 0.5 s is the fade and the rest shows
    // the full picture.
    StartCoroutine(MoveIntoButton());
}

engine::Routine GivePlayerHelp::MoveIntoButton() {
    co_await engine::WaitSeconds(kHoldSeconds);
    // Checked again because either object may have gone during the wait.
    if (!curImage || !CloseBtn) {
        Ready();
        co_return;
    }
    engine::Transform& picture = curImage->transform();
    // Once the picture is a child of CloseBtn, the local target kIntoButton counts from that
    // button's pivot.
    picture.SetParent(&CloseBtn->transform(), true);
    engine::Tweens::Scale(this, picture, 0.1f, kShrinkSeconds);
    // Should the picture die on the way, the panel is ready all the same.
    engine::Tweens::LocalMove(this, picture, kIntoButton, kMoveSeconds)
        .OnComplete([this] { Ready(); })
        .OnKill([this] { Ready(); });
}

// Sets fixed end states only, so being reached from both tween callbacks changes nothing the
// second time.
void GivePlayerHelp::Ready() {
    if (curImage) curImage->gameObject()->SetActive(false);
    if (MaskImage) MaskImage->color = kVeil;
    canClick = true;
    if (CloseBtn && CloseBtn->transform().childCount() > 0)
        CloseBtn->transform().GetChild(0)->gameObject()->SetActive(true);
}

void GivePlayerHelp::CloseBtnClick() {
    if (!canClick || !IsRunning()) return;
    // The tip is the board's, on the canvas's scene: it outlives this panel, closed next.
    panels::Open(gameObject()->parent(), ShowTipImage::kPath, std::any(targetSprite), PanelMaskMode::ClickDisappear,
                 &GivePlayerHelp::Tip);
    DataManager::Instance().gameStatu = GameStaus::GS_Play;
    Close();
}

void GivePlayerHelp::Tip(const std::any&) { PanelBoard::Find().GenTip("GivePlayerHelp"); }

REGISTER_COMPONENT(GivePlayerHelp, FIELD(curImage), FIELD(CloseBtn), FIELD(MaskImage), FIELD(targetSprite))
