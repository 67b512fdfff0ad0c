/*
 * Gives both buttons empty click handlers and keeps a reference to the object tagged "GameCtrl".
 */
#include "game/screens/ContinueCtrl.h"

#include "platform/core/Registry.h"

void ContinueCtrl::Awake() {
    GameCtrlObj = engine::GameObject::FindWithTag("GameCtrl");
    if (yesBtn) yesBtn->onClick.AddListener([] {});
    if (noBtn) noBtn->onClick.AddListener([] {});
}

REGISTER_COMPONENT(ContinueCtrl, FIELD(yesBtn), FIELD(noBtn))
