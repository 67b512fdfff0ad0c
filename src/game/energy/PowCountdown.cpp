/*
 * Turns the stored recovery time into a countdown that runs per frame. Begin or StartMove loads
 * the timer from that time, Update runs it down, and at zero the answer of AddPowInTime decides
 * between a fresh load and a stop.
 */
#include "game/energy/PowCountdown.h"

#include <cmath>

#include "game/data/DataManager.h"

// Negative once the recovery time has passed; the next Update then credits at once.
float PowCountdown::SecondsToNextPoint(const DataManager& data) {
    return static_cast<float>(data.NextRecoverTime.MinutesSince(UtcDateTime::Now()) * 60.0);
}

// At full energy this leaves both fields alone, while StartMove resets them.
void PowCountdown::Begin(const DataManager& data) {
    if (data.CurPow < data.maxPow) {
        timer = SecondsToNextPoint(data);
        NeedMove = true;
    }
}

void PowCountdown::StartMove(const DataManager& data) {
    if (data.CurPow < data.maxPow) {
        timer = SecondsToNextPoint(data);
        NeedMove = true;
    } else {
        timer = 0;
        NeedMove = false;
    }
}

void PowCountdown::Update(DataManager& data, float deltaTime) {
    if (!NeedMove) return;
    timer -= deltaTime;
    if (timer > 0) return;
    if (data.AddPowInTime())
        timer = SecondsToNextPoint(data);
    else
        NeedMove = false;
}

std::string PowCountdown::NextInText(bool needMove, float t) {
    if (!needMove) return "";
    // 125 s gives m = 2 and s = 5; fractions are cut off.
    const int m = static_cast<int>(t / 60);
    const int s = static_cast<int>(std::fmod(t, 60.0f));
    if (m != 0) return "next in:" + std::to_string(m) + " M " + std::to_string(s) + " S ";
    return "next in:" + std::to_string(s) + " S ";
}
