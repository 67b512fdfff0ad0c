#pragma once
// Runs engine frames until `done` holds; transfers need real time, so frames are paced by a
// short wall-clock pause while waiting for the network.
#include <chrono>
#include <thread>

#include "support/TestEngine.h"

namespace testsupport {

template <class P>
bool PumpUntil(TestEngine& eng, P done, double wallSeconds = 10.0, double dt = 1.0 / 60.0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        eng.Step(1, dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testsupport
