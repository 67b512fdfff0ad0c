#include "game/help/AddTipPanelCtrl.h"

#include "game/data/DataManager.h"
#include "game/ports/CashPort.h"
#include "game/win/PanelBoard.h"
#include "platform/core/Log.h"
#include "platform/core/Owner.h"
#include "platform/core/Registry.h"

void AddTipPanelCtrl::Awake() {
    if (GetVideoBtn) GetVideoBtn->onClick.AddListener(this, [this] { VideoBtClick(); });
    if (colseBtn) colseBtn->onClick.AddListener(this, [this] { Close(); });
    ppkT = engine::GameObject::FindWithTag(kAdTag);
    gameObj = engine::GameObject::FindWithTag(PanelBoard::kTag);
    if (addCountText) addCountText->text = "x" + std::to_string(DataManager::Instance().videoCount);
}

void AddTipPanelCtrl::VideoBtClick() {
    engine::Ref<engine::GameObject> board = gameObj;
    // The reward is owed even with the panel gone; only the closing belongs to the panel.
    CashPort::Get().PlayRewarded(ppkT.get(), [close = engine::Owned(this, [this] { Close(); }), board] {
        PanelBoard target(board.get());
        if (target) {
            target.VideoAddTipCount("AddTipPanelCtrl");
        } else {
            // The video was watched: the hints are owed even with the board gone.
            engine::Log::Warning("AddTipPanelCtrl: no board for the hint video's reward; stock set directly");
            DataManager& data = DataManager::Instance();
            data.SetNewTipCount(data.videoCount);
        }
        close();
    });
}

REGISTER_COMPONENT(AddTipPanelCtrl, FIELD(GetVideoBtn), FIELD(colseBtn), FIELD(addCountText))
