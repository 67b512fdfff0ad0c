/*
 * Looks up the object tagged "GameCtrl" and gives both buttons empty handlers, so neither answer
 * acts.
 */
#include "game/screens/ContinueCtrl.h"

#include "platform/core/Registry.h"

void ContinueCtrl::Awake() {
    GameCtrlObj = engine::GameObject::FindWithTag("GameCtrl");
    if (yesBtn) yesBtn->onClick.AddListener(this, [] {});
    if (noBtn) noBtn->onClick.AddListener(this, [] {});
}

REGISTER_COMPONENT(ContinueCtrl, FIELD(yesBtn), FIELD(noBtn))
