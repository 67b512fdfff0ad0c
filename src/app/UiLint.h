#pragma once
// `puzzle --ui-lint`: opens every template alone and every scene, lets each settle, and measures
// what a player would see: text over text, clipped text, anything under the ad banner, small touch
// targets, small text and low contrast against the pixels drawn behind the text. Then the
// self-player plays one picture and every screen it reaches is measured the same way.
#include <cstdint>
#include <string>
#include <vector>

namespace uilint {

struct Options {
    // Templates ("Prefabs/WinPanel"), scenes ("StartScene") and "played" (the self-player's run
    // through one picture) to lint; empty: all of them, every template and scene found under the
    // asset roots.
    std::vector<std::string> only;
    // Known findings with their reasons; empty: ui-lint-allow.txt under the asset roots.
    std::string allowFile;
    int settleFrames = 150;   // frames at 1/60 s before a template or scene is measured
    int playSettleFrames = 20;  // frames a played screen stands still before it is measured
    int64_t playFrames = 60 * 60 * 20;  // the played run's cap (20 minutes of game time)
};

// Runs after the display is up and before any scene is loaded. Prints one line per finding on
// stdout; returns 0 when every finding is allowed, 1 when one is not, 2 on a usage error.
int Run(const Options& options);

}  // namespace uilint
