#pragma once
// What the parts of the autoplay share over a run: the finished pictures, the counters of the
// board being played, and the line saying what the player waits on.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/Object.h"

class GameCtrl;

namespace autoplay {

struct Run {
    int64_t finished = 0;              // next buttons pressed
    engine::Ref<GameCtrl> leftBoard;   // the board whose next button was pressed last
    int64_t joinsSeen = 0;             // joins over the run
    // Where the board being played started.
    int64_t boardFrame0 = 0, boardDrags0 = 0, boardJoins0 = 0;
    double boardTime0 = 0;
    std::string waitingOn;
    bool consentAccept = true;         // "Accept" (else "Reject") on the privacy question

    // Logs what the player waits on, once until it changes.
    void Wait(const std::string& on) {
        if (on != waitingOn) engine::Log::Info("autoplay: waiting on " + on);
        waitingOn = on;
    }
    // Waits on something that comes on the wall clock (a video the network loads): frames at a
    // fixed step would otherwise spin through any frame budget while it loads.
    // Such a wait also counts against the stuck limit in wall-clock seconds, as the time-outs
    // of what it waits on do.
    void WaitRealTime(const std::string& on) {
        Wait(on);
        waitedRealTime = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool waitedRealTime = false;  // the last frame waited on the wall clock
};

}  // namespace autoplay
