#pragma once
// Per-frame timings for --frame-stats: the update phases (scene load to deferred destruction) and
// the draw hooks of every Step, each measured with the steady clock. Off unless enabled; when
// on, a frame costs two clock reads and two appended samples.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class FrameStats {
public:
    struct Spread {
        double median = 0, p99 = 0, worst = 0;  // milliseconds
        int64_t worstFrame = 0;                 // 1-based frame of the worst sample, 0 when none
    };
    struct Summary {
        int64_t frames = 0;
        Spread update, draw, frame;  // frame = update + draw of the same frame
    };

    static void Enable(bool on);
    static bool enabled();
    // Engine use: one finished frame, in seconds.
    static void Record(double updateSeconds, double drawSeconds);
    static Summary Summarize();
    // The summary as printable lines ("frame-stats: ...").
    static std::vector<std::string> Lines();
    static void Reset();
    // The clock the phases are timed with, in seconds, and the one Time::realtimeSinceFrameStart
    // reads: the steady clock unless a test sets its own (an empty function brings it back).
    static void SetClock(std::function<double()> now);
    static double Now();

    // Nearest-rank percentile (0 < p <= 1) of `samples`; 0 when empty. The median is p = 0.5.
    static double Percentile(std::vector<double> samples, double p);
};

}  // namespace engine
