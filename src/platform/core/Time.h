#pragma once
// Game time (frame delta, scaled) and wall clocks, both injectable for tests.
#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class Time {
public:
    // Scaled seconds of the current frame (0 in the very first frame: the first Step advances no
    // time). Inside FixedUpdate it is fixedDeltaTime.
    static float deltaTime();
    static float unscaledDeltaTime();
    // Scaled game time since start, in seconds; accumulated in double so waits compare exactly.
    static double time();
    static double unscaledTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    // Number of frames begun since start (the first frame is 1).
    static int64_t frameCount();
    static float fixedDeltaTime();  // physics step, 0.02 s
    // -1 (the default) lets Engine::Run pace at 60 frames per second.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // Wall seconds (steady clock, FrameStats::Now) since the current frame began. Work spread over frames (the
    // picture list's copies) stops once the frame has used its share, whatever ran before it.
    static double realtimeSinceFrameStart();
    // The part of a 60-per-second frame (16.7 ms) such spread work may fill.
    static constexpr double kBusyFrameSeconds = 0.011;

    // Comparing accumulated float time against a duration allows this much slack.
    static constexpr double kEpsilon = 1e-6;

    // Engine use: begin a frame of `unscaledDelta` seconds.
    static void BeginFrame(double unscaledDelta);
    static void SetInFixedStep(bool on);
    static void Reset();
};

// Wall clocks. UTC now and the local zone offset can be replaced (tests use a fake clock).
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    static TimePoint UtcNow();
    static int64_t UnixSeconds();
    static int64_t UnixMillis();
    // Local time = UTC + offset. The default offset comes from the process time zone.
    static std::chrono::seconds LocalOffset();
    static TimePoint LocalNow();

    // For this engine run (Engine::Shutdown takes it out); empty = none.
    static void SetUtcNowProvider(std::function<TimePoint()> provider);
    // Read when a run sets none, across engine runs, until replaced (a FakeClock's, for its
    // scope); empty = the real clock.
    static void SetLastingUtcNowProvider(std::function<TimePoint()> provider);
    static void SetLocalOffset(std::chrono::seconds offset);
    static void ResetLocalOffset();
};

// A fake UTC clock for tests: starts at a fixed instant and moves only when told. It lasts for
// its own scope, engine restarts included.
class FakeClock {
public:
    explicit FakeClock(Clock::TimePoint start);
    ~FakeClock();
    void Advance(std::chrono::milliseconds d);
    void Set(Clock::TimePoint t);
    Clock::TimePoint Now() const;

private:
    Clock::TimePoint now_;
};

}  // namespace engine
