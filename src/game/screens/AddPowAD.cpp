#include "game/screens/AddPowAD.h"

#include "game/data/DataManager.h"
#include "game/ports/CashPort.h"
#include "platform/core/Owner.h"
#include "platform/core/Registry.h"

void AddPowAD::Awake() {
    if (GetVideoBtn) GetVideoBtn->onClick.AddListener(this, [this] { VideoBtClick(); });
    if (colseBtn) colseBtn->onClick.AddListener(this, [this] { Close(); });
    ppkT = engine::GameObject::FindWithTag("PPK");
}

void AddPowAD::VideoBtClick() {
    // The reward is owed even with the panel gone; only the closing belongs to the panel.
    CashPort::Get().PlayRewarded(ppkT.get(), [close = engine::Owned(this, [this] { Close(); })] {
        DataManager::Instance().AddPowInVideo();
        close();
    });
}

REGISTER_COMPONENT(AddPowAD, FIELD(GetVideoBtn), FIELD(colseBtn))
