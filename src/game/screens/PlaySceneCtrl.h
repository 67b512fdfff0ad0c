#pragma once
// The picture list scene's own buttons.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"

class PlaySceneCtrl : public engine::Component {
public:
    static constexpr const char* kPiecesPath = "Prefabs/Jigsaw";  // the board's piece template

    engine::Ref<engine::Button> SetBtn;

    void Awake() override;
    void Start() override;
    void OpenSet();
};
