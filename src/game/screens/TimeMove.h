#pragma once
// The energy countdown that credits points while the game runs. One per run: it lives on the
// object tagged "Time", stays across scene loads, and a second one removes itself (two would
// credit every point twice).
#include "game/energy/PowCountdown.h"
#include "platform/core/Object.h"

class TimeMove : public engine::Component {
public:
    static constexpr const char* kTag = "Time";

    bool NeedMove = false;  // a recovery is pending and counting
    float timer = 0;        // seconds until the next point

    // The live countdown, or null.
    static TimeMove* Current();
    // The live countdown, made on a new persistent object tagged "Time" when there is none (a run
    // started past the scene that carries it).
    static TimeMove* Ensure();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void StartMove();
    // The label text of the current state.
    std::string NextInText() const { return PowCountdown::NextInText(NeedMove, timer); }

private:
    PowCountdown Countdown() const;
    void Take(const PowCountdown& c);
};
