#pragma once
// The level-complete panel ("Prefabs/WinPanel_PP", after the reward boxes): names the finished
// picture and offers "back" and "next". For a player who hid the cash layer it hands over to the
// plain picture panel "Prefabs/ShoWinTween" at once.
#include <any>
#include <string>

#include "game/win/PanelBoard.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/resources/Sprite.h"
#include "platform/ui/widgets/Text.h"
#include "framework/panels/UIMonoBehaviour.h"

class PowCtrl;

class WinPanelad : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/WinPanel_PP";
    static constexpr const char* kPlainPath = "Prefabs/ShoWinTween";

    engine::Ref<engine::Button> ReturnBtn;
    engine::Ref<engine::Button> NextBtn;  // child 0: where the energy icon lands
    engine::Ref<engine::Text> LevelText;
    engine::Ref<engine::GameObject> GameCtrlObj;
    engine::Ref<PowCtrl> curPowCtrl;
    engine::SpritePtr NomoSprite;

    // " You have completed <color=#FFE156>image N</color>" with N = index + 1; the line has always
    // begun with a space.
    static std::string LevelLine(int imageIndex);

    void Awake() override;
    // param: the finished picture as engine::SpritePtr.
    void Init(const std::any& param) override;

    void ReturnBtnClick();
    void WillNextScene();
    // Closed callback of the energy panel.
    void ShowImage(const std::any& result);
    void ToNextImageScene();

private:
    static constexpr const char* kWho = "WinPanelad";
    // With the cash layer hidden: the plain panel instead of this one.
    bool HandOverIfHidden();
};
