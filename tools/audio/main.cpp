// Synthesised sounds, packed into the bundle "AssetBundles/audio" (a zip) under
// "Assets/New0303/Music/<name>.mp3". The bytes are 16-bit PCM WAV; the audio layer detects the
// format from the bytes, not the name.
//
//   gen_audio <out-dir>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Image.h"
#include "common/Parallel.h"
#include "common/Rng.h"

using namespace gen;

namespace {

// Builds the clips as mono float buffers from sines and noise, converts them to WAV bytes and
// writes them into one zip. Most clip functions start from silence and mix tones in with addTone;
// some compute their samples directly. main runs the clips in parallel, scales each to a peak,
// fades the ends of those that don't loop and encodes them. The archive is then filled serially
// under a temporary name and renamed once it is complete. Noise and random pitches come from
// generators with fixed seeds, so their draw order is part of the sound.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// Equal temperament around note 69 = 440 Hz, with 12 steps to the octave: note 81 gives 880 Hz and
// note 60 about 261.6 Hz.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The length is rounded down to whole samples: 0.09 s * 22050 = 1984.5 becomes 1984.
Buffer silence(double seconds) { return Buffer(size_t(seconds * kRate), 0.0f); }

// Adds a tone at `start` seconds. Partials: (ratio, amplitude, decay per second).
struct Partial {
    // ratio multiplies the tone's base frequency. A decay of 4 means the partial falls to about 37
    // % after a quarter of a second, and 0 means it does not decay.
    double ratio, amp, decay;
};
void addTone(Buffer& b, double start, double hz, double dur, double gain, const std::vector<Partial>& partials,
             double attack = 0.004, bool wrap = false) {
    // Samples are added to what is already in the buffer, so overlapping tones mix and may exceed
    // 1; main brings the peak back down afterwards.
    size_t s0 = size_t(start * kRate), n = size_t(dur * kRate);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double env = std::min(1.0, t / attack);
        double release = std::min(1.0, (dur - t) / 0.03);  // never end on a step
        double v = 0;
        for (const Partial& p : partials) v += p.amp * std::exp(-p.decay * t) * std::sin(2 * kPi * hz * p.ratio * t);
        size_t k = s0 + i;
        // With wrap, a tail that passes the end continues at the start of the buffer. Without it
        // the tone is cut there, and the release no longer protects against a step, so clips
        // should be long enough for their last tone.
        if (wrap) k %= b.size();
        else if (k >= b.size()) break;
        b[k] += float(v * env * release * gain);
    }
}

// Piano-like: slightly stretched partials, the higher ones dying faster, a soft hammer attack.
std::vector<Partial> pianoPartials(double hz) {
    std::vector<Partial> p;
    double stretch = 0.0004;
    for (int k = 1; k <= 8; ++k) {
        // Stiff strings sound slightly sharp in their upper partials: for k = 2 the ratio is 2 *
        // sqrt(1.0016) = 2.0016 instead of 2.
        double ratio = k * std::sqrt(1 + stretch * k * k);
        // Keeps partials below about 9922 Hz, under half the sample rate, since higher ones would
        // fold back as false tones. Ratios grow with k, so the rest can be skipped.
        if (hz * ratio > kRate * 0.45) break;
        p.push_back({ratio, 1.0 / (k * k * 0.6 + 0.4), 1.2 + 0.9 * k});
    }
    return p;
}

// The ratios are not whole numbers, which gives the metallic colour, and the higher partials die
// away sooner.
const std::vector<Partial> kBell = {{1, 1, 4}, {2.76, 0.45, 7}, {5.4, 0.25, 12}, {8.9, 0.1, 18}};
const std::vector<Partial> kSine = {{1, 1, 0}};

void normalise(Buffer& b, double peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    // A silent buffer has no peak to scale by and is left alone.
    if (m > 0)
        for (float& v : b) v = float(v * peak / m);
}

// Short fades at both ends so no clip starts or stops with a click.
void fadeEnds(Buffer& b, double inSec = 0.002, double outSec = 0.02) {
    size_t fi = size_t(inSec * kRate), fo = size_t(outSec * kRate);
    // The first and last samples are multiplied by 0 and the gain rises inwards, over 44 samples
    // at the start and 441 at the end. The size check covers clips shorter than a fade.
    for (size_t i = 0; i < fi && i < b.size(); ++i) b[i] *= float(i) / float(fi);
    for (size_t i = 0; i < fo && i < b.size(); ++i) b[b.size() - 1 - i] *= float(i) / float(fo);
}

Buffer btn() {
    Buffer b = silence(0.09);
    Rng rng(1);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double env = std::exp(-t * 90);
        // The noise is only the initial tick: after 5 ms its envelope is down to 0.14, while that
        // of the two sines is still at 0.64.
        b[i] = float((std::sin(2 * kPi * 1500 * t) * 0.7 + std::sin(2 * kPi * 2300 * t) * 0.3) * env + (rng.unit() - 0.5) * 0.3 * std::exp(-t * 400));
    }
    return b;
}

Buffer secc() {
    Buffer b = silence(0.8);
    // Two bell notes a fifth apart. The second ends at 0.79 s, just inside the 0.8 s buffer.
    addTone(b, 0.0, noteHz(76), 0.75, 0.6, kBell);
    addTone(b, 0.09, noteHz(83), 0.7, 0.5, kBell);
    return b;
}

Buffer notsecc() {
    Buffer b = silence(0.3);
    Rng rng(2);
    double phase = 0, lp = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double hz = 70 + 90 * std::exp(-t * 25);
        // The pitch falls from 160 towards 70 Hz, so phase is summed sample by sample. Computing
        // sin(2 * pi * hz * t) with a changing hz would give the wrong frequency.
        phase += 2 * kPi * hz / kRate;
        // One-pole low-pass: the value moves 8 % of the way to each new noise sample, which turns
        // hiss into a dull thud.
        lp += ((rng.unit() - 0.5) - lp) * 0.08;
        b[i] = float((std::sin(phase) + lp * 0.8) * std::exp(-t * 14) * std::min(1.0, t / 0.003));
    }
    return b;
}

Buffer lastone() {
    Buffer b = silence(0.9);
    addTone(b, 0, noteHz(88), 0.88, 0.7, kBell);
    // About 1318.5 Hz against 1323.8 Hz, so the two drift in and out of step roughly five times a
    // second.
    addTone(b, 0, noteHz(88) * 1.004, 0.88, 0.3, kBell);  // a slow beat makes it shimmer
    return b;
}

Buffer allsecc() {
    Buffer b = silence(2.2);
    const int notes[] = {60, 64, 67, 72, 76};
    std::vector<Partial> brass = {{1, 1, 1.5}, {2, 0.6, 2}, {3, 0.4, 2.5}, {4, 0.25, 3}, {5, 0.15, 4}};
    for (int i = 0; i < 5; ++i) addTone(b, 0.11 * i, noteHz(notes[i]), 0.5, 0.45, brass, 0.015);
    // The held chord enters at 0.6 s, while the last note of the run, started at 0.44 s, is still
    // sounding. It ends at 2.15 s, within the buffer.
    for (int n : {72, 76, 79, 84}) addTone(b, 0.6, noteHz(n), 1.55, 0.35, brass, 0.02);
    addTone(b, 0.6, noteHz(96), 1.5, 0.15, kBell);
    return b;
}

Buffer keyJingle() {
    Buffer b = silence(0.6);
    Rng rng(3);
    for (int i = 0; i < 7; ++i) {
        // The pitch is drawn before the start time. Swapping the two draws would change every hit.
        double hz = 2400 + rng.unit() * 1800;
        addTone(b, rng.unit() * 0.25, hz, 0.3, 0.35, {{1, 1, 18}, {1.51, 0.6, 25}, {2.23, 0.4, 30}});
    }
    return b;
}

Buffer duang() {
    Buffer b = silence(0.5);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // Drops from 480 towards 220 Hz, with a wobble of 18 Hz either way, 11 times a second.
        double hz = 220 + 260 * std::exp(-t * 9) + 18 * std::sin(2 * kPi * 11 * t);
        phase += 2 * kPi * hz / kRate;
        b[i] = float((std::sin(phase) + 0.3 * std::sin(2 * phase)) * std::exp(-t * 6) * std::min(1.0, t / 0.004));
    }
    return b;
}

Buffer shimmer() {
    Buffer b = silence(1.1);
    Rng rng(4);
    for (int i = 0; i < 18; ++i) {
        // Start is drawn before pitch. The base pitch climbs by 110 Hz per step, so the random
        // part only roughens a steady rise from 1200 to 3070 Hz.
        double start = i * 0.045 + rng.unit() * 0.02;
        addTone(b, start, 1200 + i * 110 + rng.unit() * 80, 0.45, 0.25, {{1, 1, 7}, {2.01, 0.3, 10}});
    }
    return b;
}

Buffer coinBlip() {
    Buffer b = silence(0.3);
    // Odd partials at about 1, 1/3 and 1/5 approximate a square wave, for an arcade-like sound.
    std::vector<Partial> sq = {{1, 1, 8}, {3, 0.33, 10}, {5, 0.2, 12}};
    addTone(b, 0, noteHz(83), 0.07, 0.5, sq, 0.002);
    addTone(b, 0.07, noteHz(88), 0.22, 0.5, sq, 0.002);
    return b;
}

Buffer sparkle() {
    Buffer b = silence(0.9);
    for (int i = 0; i < 10; ++i) addTone(b, i * 0.05, noteHz(79 + i * 2), 0.4, 0.3, kBell);
    return b;
}

// Gentle piano loop: 4/4 at 84 bpm, 11 bars (31.4 s). Notes are written into a ring buffer,
// so tails that pass the loop point sound at its start and the loop has no seam.
Buffer music() {
    const double beat = 60.0 / 84.0, bar = beat * 4;
    const int bars = 11;
    // The length is 693000 samples. It has to match the bars exactly, as any extra or missing
    // sample would shift the beat at the loop point.
    Buffer b(size_t(std::llround(bar * bars * kRate)), 0.0f);
    // I - V - vi - IV ..., roots in MIDI (C major).
    const int prog[] = {48, 55, 57, 53, 48, 55, 53, 55, 57, 53, 55};
    const int quality[] = {0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0};  // 0 major, 1 minor
    const int melody[11][4] = {{76, 74, 72, 74}, {74, 71, 67, 71}, {72, 76, 79, 76}, {77, 76, 74, 72},
                               {76, 79, 84, 79}, {79, 77, 74, 71}, {72, 74, 77, 81}, {79, 74, 71, 74},
                               {72, 76, 81, 76}, {77, 72, 69, 72}, {74, 71, 67, 62}};
    for (int i = 0; i < bars; ++i) {
        double t0 = i * bar;
        int root = prog[i];
        int third = quality[i] ? 3 : 4;
        int chord[] = {root, root + 7, root + 12, root + 12 + third, root + 19};
        // Broken-chord accompaniment in eighths.
        for (int k = 0; k < 8; ++k) {
            // The index runs 0 1 2 3 4 3 2 1, up the chord and back down. In the first bar that is
            // 48 55 60 64 67 64 60 55.
            int n = chord[(k < 4 ? k : 8 - k) % 5];
            addTone(b, t0 + k * beat * 0.5, noteHz(n), 2.2, 0.16, pianoPartials(noteHz(n)), 0.006, true);
        }
        // The bass sounds for 3.2 s but a bar lasts only 2.86 s, so in the last bar about a third
        // of a second wraps to the start of the loop.
        addTone(b, t0, noteHz(root - 12), 3.2, 0.22, pianoPartials(noteHz(root - 12)), 0.006, true);
        for (int k = 0; k < 4; ++k) {
            int n = melody[i][k];
            addTone(b, t0 + k * beat, noteHz(n), 1.8, 0.2, pianoPartials(noteHz(n)), 0.005, true);
        }
    }
    // Room: a few feedback delays run over the loop twice, keeping the second pass, so the
    // reverb tail is periodic too.
    const int delays[] = {1557, 1617, 1491, 1422};
    Buffer wet(b.size(), 0.0f);
    std::vector<Buffer> lines;
    for (int d : delays) lines.emplace_back(size_t(d), 0.0f);
    std::vector<size_t> pos(4, 0);
    // The first pass only fills the delay lines. They are not cleared in between, so the second
    // pass begins with the echo of the loop's end already in them.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < b.size(); ++i) {
            float acc = 0;
            for (size_t k = 0; k < 4; ++k) {
                // Reading before writing makes the delay equal to the line's length; 1557 samples
                // are about 71 ms. The feedback factor must stay below 1 or the echoes would grow;
                // at 0.78 an echo is down to about 8 % after ten rounds.
                float out = lines[k][pos[k]];
                lines[k][pos[k]] = b[i] + out * 0.78f;
                pos[k] = (pos[k] + 1) % lines[k].size();
                acc += out;
            }
            if (pass == 1) wet[i] = acc * 0.12f;
        }
    // Added only after both passes, so the delay lines are fed the dry signal each time.
    for (size_t i = 0; i < b.size(); ++i) b[i] += wet[i];
    return b;
}

std::vector<uint8_t> wav(const Buffer& b) {
    std::vector<uint8_t> out;
    // WAV numbers are little-endian, so the lowest byte goes first whatever the host's byte order.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
    uint32_t data = uint32_t(b.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Size of everything after this field: the header has 44 bytes, of which 8 come before this
    // point. 20000 samples make 40000 data bytes and a value of 40036.
    u32(36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Format chunk: 16 bytes long, PCM, one channel, sample rate, bytes per second, 2 bytes per
    // frame, 16 bits per sample. Changing the channel count or sample width means changing several
    // of these together.
    u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(data);
    // Clamped first, because a value beyond 16 bits would wrap round to the opposite sign and
    // crackle. Full scale maps to 32767 and -32767.
    for (float v : b) u16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_audio <out-dir>\n");
        return 2;
    }
    std::string out = argv[1];
    struct Clip {
        const char* name;
        Buffer (*make)();
        bool loop;
    };
    const Clip clips[] = {{"BGMPiano01", music, true}, {"btn", btn, false},           {"secc", secc, false},
                          {"notsecc", notsecc, false}, {"lastone", lastone, false},   {"allsecc", allsecc, false},
                          {"key", keyJingle, false},   {"duang", duang, false},       {"effect", shimmer, false},
                          {"get_pp_am", coinBlip, false}, {"get_use_key", sparkle, false}};
    const int n = int(std::size(clips));
    // Must outlive zip_close: the sources below refer to these bytes without copying, and libzip
    // reads them only when the archive is closed.
    std::vector<std::vector<uint8_t>> files(static_cast<size_t>(n));
    try {
        parallelFor(n, [&](int i) {
            Buffer b = clips[i].make();
            normalise(b, clips[i].loop ? 0.6 : 0.7);
            // The loop is left unfaded, since a fade would leave an audible dip each time it
            // repeats.
            if (!clips[i].loop) fadeEnds(b);
            files[size_t(i)] = wav(b);
        });
        std::string path = out + "/AssetBundles/audio";
        ensureParent(path);
        std::string tmp = path + ".tmp";
        std::remove(tmp.c_str());
        int err = 0;
        zip_t* z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!z) throw std::runtime_error("cannot create " + tmp);
        for (int i = 0; i < n; ++i) {
            zip_source_t* src = zip_source_buffer(z, files[size_t(i)].data(), files[size_t(i)].size(), 0);
            std::string entry = std::string("Assets/New0303/Music/") + clips[i].name + ".mp3";
            // Once the add succeeds the archive owns the source, so it is freed by hand only on
            // failure.
            zip_int64_t idx = src ? zip_file_add(z, entry.c_str(), src, ZIP_FL_OVERWRITE) : -1;
            if (idx < 0) {
                if (src) zip_source_free(src);
                zip_discard(z);
                throw std::runtime_error("cannot add " + entry);
            }
            // A fixed time stamp keeps the bundle byte-identical from build to build.
            zip_file_set_mtime(z, zip_uint64_t(idx), 1262304000, 0);
            zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_DEFLATE, 6);
        }
        if (zip_close(z) != 0) {
            // After a failed close the archive is still open, and discarding it releases it
            // without writing.
            zip_discard(z);
            throw std::runtime_error("cannot write " + tmp);
        }
        // The final name is touched only after a successful close, so a run that fails earlier
        // leaves an existing bundle as it was.
        std::rename(tmp.c_str(), path.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_audio: %s\n", e.what());
        return 1;
    }
    return 0;
}
