#pragma once
// Energy countdown: the seconds left until the next point, kept in step with the stored recovery
// time, and the label that shows them. Engine-free; the TimeMove and PowCtrl components drive it.
#include <string>

class DataManager;

class PowCountdown {
public:
    bool NeedMove = false;  // a recovery is pending and counting
    float timer = 0;        // seconds until the next point

    // First update: starts counting when energy is below capacity.
    void Begin(const DataManager& data);
    // Recomputes from the stored state; idle at full energy.
    void StartMove(const DataManager& data);
    // One frame of `deltaTime` seconds; credits a point through AddPowInTime when the count runs out.
    void Update(DataManager& data, float deltaTime);

    // "next in:1 M 0 S " / "next in:59 S " (trailing blank kept), empty when idle.
    static std::string NextInText(bool needMove, float timer);
    std::string NextInText() const { return NextInText(NeedMove, timer); }

    // (NextRecoverTime - UTC now) as float seconds.
    static float SecondsToNextPoint(const DataManager& data);
};
