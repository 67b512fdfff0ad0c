#pragma once
// Two switches on the cash layer's state: ADEvent hides its object for good once the phone
// prize's video goal is reached; CheckSDK keeps its object only while the cash layer is open.
#include "framework/scenes/EventLoop.h"
#include "platform/core/Object.h"

namespace PPSDK {

class ADEventBase;

class ADEvent : public engine::Component {
public:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnAdEvent(ADEventBase& ev);

private:
    void HideWhenDone();
    Vorelle::EventHandler handler_;
    Vorelle::IEventOperation* scene_ = nullptr;
};

class CheckSDK : public engine::Component {
public:
    void Awake() override;
};

}  // namespace PPSDK
