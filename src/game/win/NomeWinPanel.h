#pragma once
// The plain picture panel ("Prefabs/ShoWinTween"): the finished picture zooms in, then "back" and
// "next" appear. "Next" spends one energy point and asks the board for the next picture.
#include <any>

#include "game/win/PanelBoard.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "framework/panels/UIMonoBehaviour.h"

class PowCtrl;

class NomeWinPanel : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/ShoWinTween";

    engine::Ref<engine::GameObject> ShowImage;
    engine::Ref<engine::Button> ReturnBtn;
    engine::Ref<engine::Button> NextBtn;  // child 0: where the energy icon lands
    engine::Ref<engine::GameObject> GameCtrlObj;
    engine::Ref<PowCtrl> curPowCtrl;

    void Awake() override;
    void OnEnable() override;
    // param: the finished picture as engine::SpritePtr.
    void Init(const std::any& param) override;

    void ClickReturn();
    void ClickNext();
    void ToNextImageScene();
    // The buttons, hidden while the picture zooms in: the panel blocks everything behind it, so
    // they are its only way out.
    void RevealButtons();

private:
    static constexpr const char* kWho = "NomeWinPanel";
};
