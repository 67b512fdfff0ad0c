/*
 * Holds the steps the win panels share, from unpacking the picture parameter to the paid move to
 * the next picture. GoNext is the core: it checks for a board, spends the energy, locks the
 * buttons, and then starts the flight or calls `toNext`. The picture and button helpers accept
 * null and do nothing, so panels can pass unset references straight in.
 */
#include "game/win/PanelParts.h"

#include "framework/boot/GI.h"
#include "game/data/DataManager.h"
#include "game/screens/AddPowAD.h"
#include "game/screens/PowCtrl.h"
#include "game/win/PanelBoard.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/StartScene.h"
#include "platform/core/Log.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "services/GameUtility.h"
#include "framework/ports/IUIManager.h"

namespace panels {

engine::SpritePtr SpriteParam(const std::any& param) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The stored
    // type must be exactly engine::SpritePtr; a raw sprite pointer counts as none.
    if (const auto* sprite = std::any_cast<engine::SpritePtr>(&param)) return *sprite;
    return nullptr;
}

void ShowPicture(engine::Image* image, const engine::SpritePtr& sprite) {
    if (!image || !sprite) return;
    image->sprite = sprite;
    GameUtility::UI::SetSize(image->gameObject(), kPictureSize);
}

engine::GameObject* FlyTarget(const engine::Button* next) {
    if (!next) return nullptr;
    const engine::Transform& t = next->transform();
    return t.childCount() > 0 ? t.GetChild(0)->gameObject() : next->gameObject();
}

void SetActive(const engine::Button* button, bool on) {
    if (button) button->gameObject()->SetActive(on);
}

void SetInteractable(engine::Button* button, bool on) {
    if (button) button->interactable = on;
}

UIMonoBehaviour* Open(const std::string& path, const std::any& param, PanelMaskMode mode) {
    return Open(nullptr, path, param, mode, nullptr);
}

UIMonoBehaviour* Open(engine::Owner owner, const std::string& path, const std::any& param, PanelMaskMode mode,
                      UIMonoBehaviour::ClosedCallback callback) {
    IUIManager* ui = GI::UIMgr();
    if (!ui) {
        engine::Log::Error("No panel manager to open " + path);
        return nullptr;
    }
    // Callers can act on a null result: PlayWin skips ahead to its level panel when the reward
    // boxes do not open.
    PanelTemplate prefab = GameUtility::LoadPrefab(path);
    if (!prefab) return nullptr;  // LoadPrefab named the path
    return ui->Create(std::move(owner), prefab, param, mode, std::move(callback));
}

void LoadStartScene() { GI::SceneCtrl().LoadScene<StartScene>(); }

void GoNext(const std::string& who, engine::GameObject* board, engine::Button* returnBtn, engine::Button* nextBtn,
            PowCtrl* powCtrl, const std::function<void()>& toNext) {
    GoNext(who, board, returnBtn, nextBtn, powCtrl, toNext, nullptr, nullptr);
}

void GoNext(const std::string& who, engine::GameObject* board, engine::Button* returnBtn, engine::Button* nextBtn,
            PowCtrl* powCtrl, const std::function<void()>& toNext, engine::Owner owner,
            UIMonoBehaviour::ClosedCallback energyClosed) {
    if (!PanelBoard(board)) {
        // Refused before paying: without a board there is no next picture to pay for.
        engine::Log::Error(who + ": no board tagged \"GameCtrl\"; the next picture cannot open");
        return;
    }
    // UsePow both tests and spends, so it is called once and only after the board check. On
    // failure the buttons stay enabled, and the player can press "next" again after the energy
    // panel.
    if (!DataManager::Instance().UsePow()) {
        Open(std::move(owner), AddPowAD::kPath, std::any(), PanelMaskMode::Block, std::move(energyClosed));
        return;
    }
    // Locked only after payment, so a second press cannot spend another point or leave for the
    // start scene during the flight.
    SetInteractable(returnBtn, false);
    SetInteractable(nextBtn, false);
    // With a `powCtrl`, `toNext` is not called here; the caller must have registered the same step
    // through SetFlyTarget beforehand, as the panels do in Awake.
    if (powCtrl)
        powCtrl->StartFly();
    else if (toNext)
        toNext();
}

}  // namespace panels
