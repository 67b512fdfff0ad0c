#pragma once
// The flying gift's clock: the gift (the parent of flyBtn) shows up after every 20 s of physics
// time; tapping it asks the game's ad controller for a PayPal reward, and the clock runs again
// only once that reward flow has ended.
#include "platform/core/Object.h"

namespace engine {
class Button;
}

class FlyParentCtrl : public engine::Component {
public:
    static constexpr double kInterval = 20;

    engine::Ref<engine::Button> flyBtn;
    engine::Ref<engine::GameObject> PPKObj;
    double timer = 0;
    bool needMove = false;  // the gift is out (or its reward runs): the clock stands

    void Awake() override;
    void FixedUpdate() override;

    void FlyClick();
    void GetNextTime();
    // The visible gift: flyBtn's parent.
    engine::GameObject* Gift() const;
};
