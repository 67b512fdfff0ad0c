#pragma once
// The loading screen of the first scene: plays the music and waits for the cash layer (the hub's
// ready or failed callback), then loads StartScene. A redeem SDK that was never started (no
// attribution, or no ad SDK) is waited for at most the cash-wait setting; after that the game goes
// on as after a failed start, and whatever the hub reports later is ignored.
#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"

class PPLoadingPanel : public engine::Component {
public:
    static constexpr const char* kBgm = "BGMPiano01.mp3";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnInitPPComplated();
    void OnInitFailed();
    void LoadSuccess();

    // The outcome was taken (StartScene is on its way).
    bool decided() const { return decided_; }

private:
    engine::Routine WaitForStart(double seconds);
    // True for the first outcome only.
    bool Decide();
    bool decided_ = false;
};
