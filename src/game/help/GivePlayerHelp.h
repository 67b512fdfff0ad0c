#pragma once
// The first-picture help ("Prefabs/ShowFirstHelp", no mask): the picture fades in, shrinks into
// the show-picture button, and the screen darkens around that button with a highlight on it. A tap
// on it opens the picture panel and hands the board to the player; when the picture panel closes,
// the idle hint runs at once.
#include <any>

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/resources/Sprite.h"
#include "framework/panels/UIMonoBehaviour.h"

class GivePlayerHelp : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/ShowFirstHelp";
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kHoldSeconds = 1.0f;
    static constexpr float kMoveSeconds = 0.6f;
    static constexpr float kShrinkSeconds = 0.5f;
    static constexpr engine::Vec3 kIntoButton{-67, -67, 0};
    static constexpr engine::Color kVeil{0, 0, 0, 0.64f};
    // From the button's edge to the centres of the pointing hand and of the hint text.
    static constexpr float kHandGap = 110;
    static constexpr float kHintGap = 300;

    engine::Ref<engine::Image> curImage;
    engine::Ref<engine::Button> CloseBtn;  // child 0: highlight shown at the end
    engine::Ref<engine::Image> MaskImage;
    engine::SpritePtr targetSprite;
    bool canClick = false;

    void Awake() override;
    void Start() override;
    // param: the picture as engine::SpritePtr.
    void Init(const std::any& param) override;

    void CloseBtnClick();
    // Closed callback of the picture panel; this panel is gone by then.
    static void Tip(const std::any& result);

    engine::Routine MoveIntoButton();

private:
    void PlaceOverShowPictureButton();
    void CopyLook(engine::GameObject* button);
    void PlaceHint();
    void Ready();
};
