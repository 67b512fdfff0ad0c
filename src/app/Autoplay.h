#pragma once
// A player made of a scripted pointer: presses play, opens the first unfinished picture, lifts,
// drops, joins and fixes pieces, answers the tutorial panels and moves on from the win panel.
// It only reads the live objects (positions, states, open panels) and acts through
// engine::ScriptedPointer, the same event path as the mouse.
#include <cstdint>

namespace autoplay {

struct Config {
    // Stop (exit 0) once this many finished pictures were left through "next" and the following
    // board is built; 0 = play on.
    int64_t levels = 0;
    // Time without visible progress after which the run gives up (exit 3): game time, or wall
    // time while the player waits on the wall clock.
    double stuckSeconds = 120;
};

// Installs the player as the late phase's driver step (once).
void Enable();
void SetLevels(int64_t levels);
// The answer tapped when the privacy question shows: "Accept" (default) or "Reject".
void SetConsent(bool accept);

}  // namespace autoplay
