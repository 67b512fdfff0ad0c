#pragma once
// The win panel ("Prefabs/WinPanel", tag "Win"): the finished picture zooms in, fireworks go off,
// and five seconds later either the reward boxes take over (cash layer open) or the panel offers
// "back" and "next". "Next" spends one energy point, flies the energy icon to the button and asks
// the board for the next picture. Until then the card shows what the player did on the picture.
#include <any>
#include <string>

#include "game/win/PanelBoard.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "platform/ui/resources/Sprite.h"
#include "platform/ui/widgets/Button.h"
#include "framework/panels/UIMonoBehaviour.h"

class PowCtrl;
namespace engine {
class Text;
}

class PlayWin : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/WinPanel";
    static constexpr const char* kFireworks[4] = {"Prefabs/FIRE0", "Prefabs/FIRE1", "Prefabs/FIRE2",
                                                  "Prefabs/FIRE3"};
    static constexpr float kZoomScale = 0.8f;
    static constexpr float kZoomSeconds = 0.5f;
    static constexpr float kShowSeconds = 5.0f;
    static constexpr float kFireworkLife = 5.0f;
    // While the cash layer is open a finished picture goes on to the reward boxes instead of this
    // panel's own buttons.
    static constexpr const char* kBoxRewardPath = "PPPrefabs/PPBoxReward";
    static constexpr int kBoxKeyCount = 3;

    engine::Ref<engine::GameObject> ShowImage;  // child 0: decoration shown after the zoom
    engine::Ref<engine::Button> ReturnBtn;
    engine::Ref<engine::Button> NextBtn;  // child 0: where the energy icon lands
    engine::Ref<engine::GameObject> GameCtrlObj;
    bool willDes = false;
    engine::Ref<engine::GameObject> BtnFPX;
    engine::SpritePtr ImageSprite;
    engine::Ref<PowCtrl> curPowCtrl;
    float waitTime = 0.5f;
    engine::Ref<engine::Text> TotalsText;  // hidden when the buttons come

    // "Time 2:05    Joins 12" and, with the cash layer open, "Cash earned $0.42".
    static std::string TotalsLine(const PictureTotals& totals);

    void Awake() override;
    void OnEnable() override;
    // param: the finished picture as engine::SpritePtr.
    void Init(const std::any& param) override;

    void ToStartSceneClick();
    void WillToNextImage();
    void ToNextImage();
    void TweenIsOver();
    // The reward boxes' closed callback: it runs after this panel is gone, so it is given the
    // picture itself rather than a way back into the panel.
    static void OpenPPPanel(const engine::SpritePtr& picture);
    void EnableObj();
    void Update() override;

    engine::Routine GenWinFpx();
    engine::Routine TweemTime();

private:
    static constexpr const char* kWho = "PlayWin";
    void ShowTotals();
    bool buttonsShown_ = false;
};
