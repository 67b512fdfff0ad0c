#include "platform/core/Time.h"

#include <ctime>
#include <mutex>
#include <optional>

#include "platform/core/FrameStats.h"
#include "platform/core/GlobalSlot.h"

namespace engine {

namespace {
struct TimeState {
    double time = 0, unscaledTime = 0;
    float delta = 0, unscaledDelta = 0;
    float scale = 1;
    int64_t frames = 0;
    int target = -1;
    bool inFixed = false;
    double began = FrameStats::Now();  // steady seconds, on the frame-timing clock
};
TimeState& FrameTime() {
    static TimeState s;
    return s;
}

struct ClockState {
    std::mutex m;
    std::optional<std::chrono::seconds> offset;
};
ClockState& ClockSource() {
    static ClockState* s = new ClockState;  // worker threads may read it during exit
    return *s;
}

// The UTC source: a global slot, so the shutdown that ends a run takes the run's source out
// (the fallback, a fake clock's for its scope, stays). Read on any thread (log stamps, network
// workers) while the main thread may clear it, so it keeps its own lock rather than
// GlobalSlot's plain values.
class UtcNowSlot final : public GlobalSlotBase {
public:
    using Source = std::function<Clock::TimePoint()>;
    UtcNowSlot() : GlobalSlotBase("clock: UTC now") {}
    bool Installed() const override {
        std::lock_guard lock(m_);
        return static_cast<bool>(run_);
    }
    void Clear() override { Set(nullptr); }
    void InstallPlaceholder() override {
        Set([] { return Clock::TimePoint(std::chrono::seconds(1'700'000'000)); });
    }
    void Set(Source source) {
        std::lock_guard lock(m_);
        run_ = std::move(source);
    }
    void SetFallback(Source source) {
        std::lock_guard lock(m_);
        fallback_ = std::move(source);
    }
    // The run's source, else the fallback; empty for the real clock.
    Source Get() const {
        std::lock_guard lock(m_);
        return run_ ? run_ : fallback_;
    }

private:
    mutable std::mutex m_;
    Source run_, fallback_;
};
// Built on first use (a static of another file may read the clock first), never destroyed
// (worker threads may read it during exit), and listed from the start like every slot.
UtcNowSlot& TheUtcNowSlot() {
    static UtcNowSlot* slot = new UtcNowSlot;
    return *slot;
}
[[maybe_unused]] const UtcNowSlot& listedFromTheStart = TheUtcNowSlot();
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

void Time::BeginFrame(double unscaledDelta) {
    auto& t = FrameTime();
    t.began = FrameStats::Now();
    ++t.frames;
    if (t.frames == 1 || unscaledDelta < 0) unscaledDelta = 0;
    double scaled = unscaledDelta * t.scale;
    t.unscaledDelta = static_cast<float>(unscaledDelta);
    t.delta = static_cast<float>(scaled);
    t.unscaledTime += unscaledDelta;
    t.time += scaled;
}

double Time::realtimeSinceFrameStart() {
    return FrameStats::Now() - FrameTime().began;
}

// Also restores scale 1 and target -1; the clock provider and offset stay as they are.
void Time::Reset() { FrameTime() = TimeState{}; }

Clock::TimePoint Clock::UtcNow() {
    const std::function<TimePoint()> p = TheUtcNowSlot().Get();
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

void Clock::SetUtcNowProvider(std::function<TimePoint()> provider) { TheUtcNowSlot().Set(std::move(provider)); }

void Clock::SetLastingUtcNowProvider(std::function<TimePoint()> provider) {
    TheUtcNowSlot().SetFallback(std::move(provider));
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
    Clock::SetLastingUtcNowProvider([this] { return Now(); });
}

FakeClock::~FakeClock() { Clock::SetLastingUtcNowProvider({}); }

void FakeClock::Advance(std::chrono::milliseconds d) { now_ += d; }
void FakeClock::Set(Clock::TimePoint t) { now_ = t; }
Clock::TimePoint FakeClock::Now() const { return now_; }

}  // namespace engine
