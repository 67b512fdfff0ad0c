/*
 * Keeps two separate sets of state: frame time, advanced once per BeginFrame call and read through
 * the Time getters, and the wall clock sources behind Clock. Frame time has no lock, so it belongs
 * to the thread that steps the frames. The clock sources are guarded by a mutex, and UtcNow is the
 * one source that UnixSeconds, UnixMillis, LocalOffset and LocalNow build on. A FakeClock plugs
 * itself in there for as long as it lives.
 */
#include "platform/core/Time.h"

#include <ctime>
#include <mutex>
#include <optional>

namespace engine {

namespace {
struct TimeState {
    double time = 0, unscaledTime = 0;
    float delta = 0, unscaledDelta = 0;
    float scale = 1;
    int64_t frames = 0;
    int target = -1;
    bool inFixed = false;
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
};
TimeState& FrameTime() {
    static TimeState s;
    return s;
}

struct ClockState {
    std::mutex m;
    std::function<Clock::TimePoint()> provider;
    // Empty means "ask the process time zone", which differs from a stored offset of zero (UTC).
    std::optional<std::chrono::seconds> offset;
};
ClockState& ClockSource() {
    static ClockState* s = new ClockState;  // worker threads may read it during exit
    return *s;
}
}  // namespace

float Time::deltaTime() { return FrameTime().inFixed ? fixedDeltaTime() : FrameTime().delta; }
float Time::unscaledDeltaTime() { return FrameTime().unscaledDelta; }
double Time::time() { return FrameTime().time; }
double Time::unscaledTime() { return FrameTime().unscaledTime; }
float Time::timeScale() { return FrameTime().scale; }
// Negative values and NaN both fail the comparison and become 0, so scaled time can stop but not
// run backwards.
void Time::SetTimeScale(float scale) { FrameTime().scale = scale > 0 ? scale : 0; }
int64_t Time::frameCount() { return FrameTime().frames; }
float Time::fixedDeltaTime() { return 0.02f; }
int Time::targetFrameRate() { return FrameTime().target; }
void Time::SetTargetFrameRate(int fps) { FrameTime().target = fps; }
void Time::SetInFixedStep(bool on) { FrameTime().inFixed = on; }

// The first frame and negative deltas count as 0, so neither total ever steps back. The scaled
// step is computed in double and narrowed only for the per-frame getter: 0.02 s at scale 0.5 gives
// a delta of 0.01 and adds 0.01 to time.
void Time::BeginFrame(double unscaledDelta) {
    auto& t = FrameTime();
    t.began = std::chrono::steady_clock::now();
    ++t.frames;
    if (t.frames == 1 || unscaledDelta < 0) unscaledDelta = 0;
    double scaled = unscaledDelta * t.scale;
    t.unscaledDelta = static_cast<float>(unscaledDelta);
    t.delta = static_cast<float>(scaled);
    t.unscaledTime += unscaledDelta;
    t.time += scaled;
}

double Time::realtimeSinceFrameStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - FrameTime().began).count();
}

// Also restores scale 1 and target -1; the clock provider and offset stay as they are.
void Time::Reset() { FrameTime() = TimeState{}; }

Clock::TimePoint Clock::UtcNow() {
    // The provider is copied under the lock and called after it is released, so a provider may
    // itself use Clock without deadlocking.
    std::function<TimePoint()> p;
    {
        std::lock_guard<std::mutex> lock(ClockSource().m);
        p = ClockSource().provider;
    }
    return p ? p() : std::chrono::system_clock::now();
}

int64_t Clock::UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(UtcNow().time_since_epoch()).count();
}

int64_t Clock::UnixMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(UtcNow().time_since_epoch()).count();
}

// The inner scope ends before UtcNow is called, because that takes the same non-recursive mutex.
// The zone offset is the one valid at the current instant, so it follows daylight saving; one hour
// east of UTC gives 3600.
std::chrono::seconds Clock::LocalOffset() {
    {
        std::lock_guard<std::mutex> lock(ClockSource().m);
        if (ClockSource().offset) return *ClockSource().offset;
    }
    std::time_t now = std::chrono::system_clock::to_time_t(UtcNow());
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::seconds(local.tm_gmtoff);
}

Clock::TimePoint Clock::LocalNow() { return UtcNow() + LocalOffset(); }

void Clock::SetUtcNowProvider(std::function<TimePoint()> provider) {
    std::lock_guard<std::mutex> lock(ClockSource().m);
    ClockSource().provider = std::move(provider);
}

void Clock::SetLocalOffset(std::chrono::seconds offset) {
    std::lock_guard<std::mutex> lock(ClockSource().m);
    ClockSource().offset = offset;
}

void Clock::ResetLocalOffset() {
    std::lock_guard<std::mutex> lock(ClockSource().m);
    ClockSource().offset.reset();
}

FakeClock::FakeClock(Clock::TimePoint start) : now_(start) {
    Clock::SetUtcNowProvider([this] { return Now(); });
}

// The provider captures this object, so it is removed here; the system clock takes over, whatever
// was installed before.
FakeClock::~FakeClock() { Clock::SetUtcNowProvider({}); }

void FakeClock::Advance(std::chrono::milliseconds d) { now_ += d; }
void FakeClock::Set(Clock::TimePoint t) { now_ = t; }
Clock::TimePoint FakeClock::Now() const { return now_; }

}  // namespace engine
