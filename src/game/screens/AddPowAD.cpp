#include "game/screens/AddPowAD.h"

#include "game/data/DataManager.h"
#include "game/screens/ScreenSeams.h"
#include "platform/core/Registry.h"

void AddPowAD::Awake() {
    if (GetVideoBtn) GetVideoBtn->onClick.AddListener([this] { VideoBtClick(); });
    if (colseBtn) colseBtn->onClick.AddListener([this] { Close(); });
    ppkT = engine::GameObject::FindWithTag("PPK");
}

void AddPowAD::VideoBtClick() {
    engine::Ref<AddPowAD> self(this);
    ScreenSeams::PlayRewarded(ppkT.get(), [self] {
        DataManager::Instance().AddPowInVideo();
        if (self) self->Close();
    });
}

REGISTER_COMPONENT(AddPowAD, FIELD(GetVideoBtn), FIELD(colseBtn))
