#include "game/help/AddTipPanelCtrl.h"

#include "game/data/DataManager.h"
#include "game/screens/ScreenSeams.h"
#include "game/win/PanelBoard.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

void AddTipPanelCtrl::Awake() {
    engine::Ref<AddTipPanelCtrl> self(this);
    if (GetVideoBtn) GetVideoBtn->onClick.AddListener([self] { if (self) self->VideoBtClick(); });
    if (colseBtn) colseBtn->onClick.AddListener([self] { if (self) self->Close(); });
    ppkT = engine::GameObject::FindWithTag(kAdTag);
    gameObj = engine::GameObject::FindWithTag(PanelBoard::kTag);
    if (addCountText) addCountText->text = "x" + std::to_string(DataManager::Instance().videoCount);
}

void AddTipPanelCtrl::VideoBtClick() {
    engine::Ref<AddTipPanelCtrl> self(this);
    engine::Ref<engine::GameObject> board = gameObj;
    ScreenSeams::PlayRewarded(ppkT.get(), [self, board] {
        PanelBoard target(board.get());
        if (target) {
            target.VideoAddTipCount("AddTipPanelCtrl");
        } else {
            // The video was watched: the hints are owed even with the board gone.
            engine::Log::Warning("AddTipPanelCtrl: no board for the hint video's reward; stock set directly");
            DataManager& data = DataManager::Instance();
            data.SetNewTipCount(data.videoCount);
        }
        if (self) self->Close();
    });
}

REGISTER_COMPONENT(AddTipPanelCtrl, FIELD(GetVideoBtn), FIELD(colseBtn), FIELD(addCountText))
