/*
 * Looks the board up by tag in Awake; a tap then sets the game status to play before it is
 * forwarded to the board, and the panel closes last.
 */
#include "game/help/GetSecondTip.h"

#include "game/data/DataManager.h"
#include "game/win/PanelBoard.h"
#include "platform/core/Registry.h"

void GetSecondTip::Awake() {
    ctrl = engine::GameObject::FindWithTag(PanelBoard::kTag);
    if (tipBtn) tipBtn->onClick.AddListener(this, [this] { GetTip(); });
}

void GetSecondTip::GetTip() {
    if (!IsRunning()) return;
    DataManager::Instance().gameStatu = GameStaus::GS_Play;
    PanelBoard(ctrl.get()).GetTipBtnClick("GetSecondTip");
    Close();
}

REGISTER_COMPONENT(GetSecondTip, FIELD(tipBtn))
