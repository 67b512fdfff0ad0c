#pragma once
// The start scene: play (one energy point, then the picture list), settings, the energy display,
// and the two alternative elements that swap once the hide flag is set.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "game/screens/AdEventSubscription.h"

class PowCtrl;

class StartSceneCtrl : public engine::Component {
public:
    engine::Ref<engine::Button> SetBtn;
    engine::Ref<engine::Button> PlayBtn;  // child 0 is where the paid energy icon flies
    engine::Ref<engine::GameObject> jigImage;  // hidden while the cash layer is open
    engine::Ref<PowCtrl> curPowCtrl;
    engine::Ref<engine::GameObject> truth1;
    engine::Ref<engine::GameObject> truth2;  // replaces truth1 once IsHide is set

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ClickSet();
    void ToPlayScene();
    void LoadScene();
    // Pieces between two new cash icons, from the first "LevelPP1" (3) or "LevelPP2" (5) pop rule
    // of the loaded redeem configuration; unchanged without one.
    static void LoadNextPPCount();
    void NeedHide();

private:
    AdEventSubscription adEvent_;
};
