#pragma once
// The settings panel of the start and picture-list scenes: the music, effects and vibration
// switches (each button's child 0 is its "off" look, child 1 its "on" look; exactly one shows),
// the shipped privacy, terms and support texts, the privacy question again, the player's id with a copy button, and the
// game's version.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"
#include "framework/panels/UIMonoBehaviour.h"

class SetPanelCtrl : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/SetPanel";
    static constexpr float kCopiedSeconds = 2.0f;  // how long the copy button says "Copied"

    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Button> MusicBtn;
    engine::Ref<engine::Button> EffBtn;
    engine::Ref<engine::Button> ShakeBtn;
    engine::Ref<engine::Text> UidText;
    engine::Ref<engine::Button> PrivacyBtn;
    engine::Ref<engine::Button> TermsBtn;
    engine::Ref<engine::Button> SupportBtn;
    engine::Ref<engine::Button> ChoicesBtn;  // reopens the privacy question
    engine::Ref<engine::Button> CopyBtn;
    engine::Ref<engine::Text> CopyLabel;
    engine::Ref<engine::Text> VersionText;

    void Awake() override;
    void Update() override;

    void ClickClose();
    void ClickMusic();
    void ClickEffect();
    void ClickShake();
    void ClickCopy();
    void OpenText(const char* name);  // "privacy", "terms" or "support"

    static void ShowSwitch(engine::Button* button, bool on);

private:
    float copiedLeft_ = 0;
};
