/*
 * Collects how long each frame spent updating and drawing, and condenses it to median, 99th
 * percentile and worst. Engine::Step takes times from Now and hands the differences to Record,
 * which keeps them in one process-wide store while enabled. Summarize and Lines read that store
 * without changing it; Reset empties the samples but leaves the switch and the clock alone.
 */
#include "platform/core/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

namespace engine {

namespace {

struct Samples {
    bool on = false;
    // Record appends to both and Reset clears both, so index i is the same frame in each.
    std::vector<double> update, draw;  // milliseconds, one per frame
    std::function<double()> clock;     // empty: the steady clock
};

Samples& TheSamples() {
    static Samples s;
    return s;
}

FrameStats::Spread SpreadOf(const std::vector<double>& ms) {
    FrameStats::Spread s;
    if (ms.empty()) return s;
    s.median = FrameStats::Percentile(ms, 0.5);
    s.p99 = FrameStats::Percentile(ms, 0.99);
    const auto worst = std::max_element(ms.begin(), ms.end());
    s.worst = *worst;
    s.worstFrame = static_cast<int64_t>(worst - ms.begin()) + 1;
    return s;
}

std::string LineOf(const char* what, const FrameStats::Spread& s) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "frame-stats: %-6s median %.3f ms, p99 %.3f ms, worst %.3f ms (frame %lld)", what,
                  s.median, s.p99, s.worst, static_cast<long long>(s.worstFrame));
    return buf;
}

}  // namespace

void FrameStats::Enable(bool on) { TheSamples().on = on; }

bool FrameStats::enabled() { return TheSamples().on; }

void FrameStats::SetClock(std::function<double()> now) { TheSamples().clock = std::move(now); }

double FrameStats::Now() {
    const Samples& s = TheSamples();
    if (s.clock) return s.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FrameStats::Record(double updateSeconds, double drawSeconds) {
    Samples& s = TheSamples();
    if (!s.on) return;
    s.update.push_back(updateSeconds * 1000.0);
    s.draw.push_back(drawSeconds * 1000.0);
}

FrameStats::Summary FrameStats::Summarize() {
    const Samples& s = TheSamples();
    Summary out;
    out.frames = static_cast<int64_t>(s.update.size());
    std::vector<double> frame(s.update.size());
    // Added up per frame before ranking, as the worst update and worst draw may fall in different
    // frames: updates 1 and 5 with draws 5 and 1 give a worst frame of 6, not 10.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = s.update[i] + s.draw[i];
    out.update = SpreadOf(s.update);
    out.draw = SpreadOf(s.draw);
    out.frame = SpreadOf(frame);
    return out;
}

std::vector<std::string> FrameStats::Lines() {
    const Summary sum = Summarize();
    return {"frame-stats: frames " + std::to_string(sum.frames), LineOf("update", sum.update),
            LineOf("draw", sum.draw), LineOf("frame", sum.frame)};
}

void FrameStats::Reset() {
    Samples& s = TheSamples();
    s.update.clear();
    s.draw.clear();
}

// Takes a copy because nth_element reorders it, while SpreadOf needs the original order to find
// worstFrame. Four samples at p = 0.5 give rank 2, the lower middle one, with no averaging.
double FrameStats::Percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    p = std::clamp(p, 0.0, 1.0);
    const size_t n = samples.size();
    // Nearest rank: the smallest sample with at least p of all samples at or below it. The slack
    // keeps 0.99 x 100 at rank 99 whichever way the product rounds.
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(n) - 1e-9));
    // For p = 0 the rank comes out as 0; the clamp turns that into the smallest sample.
    rank = std::clamp<size_t>(rank, 1, n);
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(rank - 1), samples.end());
    return samples[rank - 1];
}

}  // namespace engine
