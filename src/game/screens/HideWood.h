#pragma once
// Switches its object off for good once the hide flag is set: at its first update and after
// every watched video.
#include "game/screens/AdEventSubscription.h"
#include "platform/core/Object.h"

class HideWood : public engine::Component {
public:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Check();

private:
    AdEventSubscription adEvent_;
};
