// The sound bundle: every clip the game names, as PCM WAV, clean starts and ends, and a music
// loop that joins without a click.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "ContentFiles.h"

using namespace content_test;

namespace {

struct Clip {
    int rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples;  // interleaved
    // `samples` counts all channels together: 44100 samples in 2 channels at 22050 Hz last 1
    // second. An unfilled clip gives 0 instead of dividing by zero.
    double seconds() const { return rate && channels ? double(samples.size()) / channels / rate : 0; }
};

// WAV numbers are little-endian. The top byte is widened to unsigned first, since shifting 128 or
// more by 24 would not fit a signed int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Parses a RIFF/WAVE PCM file; false when malformed.
bool parseWav(const std::vector<uint8_t>& b, Clip& c) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return false;
    bool fmt = false;
    // Walks the chunks after the 12-byte header; each has a 4-byte id, a 4-byte size and then its
    // data.
    for (size_t pos = 12; pos + 8 <= b.size();) {
        uint32_t size = le32(&b[pos + 4]);
        if (pos + 8 + size > b.size()) return false;
        const uint8_t* d = &b[pos + 8];
        if (!std::memcmp(&b[pos], "fmt ", 4) && size >= 16) {
            // Format tag 1 is plain PCM; other encodings are refused.
            if (le16(d) != 1) return false;
            c.channels = le16(d + 2);
            c.rate = int(le32(d + 4));
            c.bits = le16(d + 14);
            fmt = true;
        } else if (!std::memcmp(&b[pos], "data", 4) && fmt && c.bits == 16) {
            // Reached only after a "fmt " chunk that says 16 bits. Data of another width is
            // skipped, and the parse ends in false.
            c.samples.resize(size / 2);
            for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = int16_t(le16(d + 2 * i));
            return true;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        pos += 8 + size + (size & 1);
    }
    return false;
}

// `names` receives the entries that can be listed, but the map only those that were read in full
// and parsed. Comparing the two shows up unreadable sounds. A bundle that can't be opened leaves
// both empty.
std::map<std::string, Clip> loadBundle(std::vector<std::string>& names) {
    std::map<std::string, Clip> out;
    int err = 0;
    zip_t* z = zip_open((genDir() + "/AssetBundles/audio").c_str(), ZIP_RDONLY, &err);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0) continue;
        names.push_back(st.name);
        std::vector<uint8_t> bytes(st.size);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) continue;
        zip_int64_t n = zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        Clip c;
        if (n == zip_int64_t(st.size) && parseWav(bytes, c)) out[st.name] = std::move(c);
    }
    zip_close(z);
    return out;
}

// The archive is read once, on first use. `entryNames` must be declared before `clips`, whose
// initialiser fills it. Callers get a copy of the names, so sorting it leaves the cached list
// alone.
const std::map<std::string, Clip>& bundle(std::vector<std::string>* names = nullptr) {
    static std::vector<std::string> entryNames;
    static std::map<std::string, Clip> clips = loadBundle(entryNames);
    if (names) *names = entryNames;
    return clips;
}

// The entries carry .mp3 names, yet their bytes are parsed as WAV.
const std::string kPrefix = "Assets/New0303/Music/";
const char* const kEffects[] = {"btn", "secc", "notsecc", "lastone", "allsecc", "key", "duang", "effect", "get_pp_am", "get_use_key"};

// Works in int, where -32768 has the absolute value 32768. A clip without samples gives 0.
int peak(const Clip& c) {
    int m = 0;
    for (int16_t s : c.samples) m = std::max(m, std::abs(int(s)));
    return m;
}

}  // namespace

TEST(SoundBundle, HoldsExactlyTheClipsTheGameNames) {
    std::vector<std::string> names;
    const auto& clips = bundle(&names);
    std::vector<std::string> expected{kPrefix + "BGMPiano01.mp3"};
    for (const char* e : kEffects) expected.push_back(kPrefix + e + ".mp3");
    // The order of entries in the archive doesn't matter, but a duplicate does: the lists must
    // match one for one, 11 names in all.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(clips.size(), expected.size()) << "every entry must be a readable PCM WAV";
}

TEST(SoundBundle, EffectsAreShortCleanAndAudible) {
    const auto& clips = bundle();
    for (const char* e : kEffects) {
        auto it = clips.find(kPrefix + e + ".mp3");
        ASSERT_NE(it, clips.end()) << e;
        const Clip& c = it->second;
        EXPECT_EQ(c.rate, 22050) << e;
        EXPECT_EQ(c.bits, 16) << e;
        EXPECT_GT(c.seconds(), 0.04) << e;
        EXPECT_LT(c.seconds(), 3.0) << e;
        int p = peak(c);
        // 32767 / 4 is 8191, so the loudest sample must lie between 8192 and 32699.
        EXPECT_GT(p, 32767 / 4) << e << " is too quiet";
        EXPECT_LT(p, 32700) << e << " clips";
        // Starts and ends at rest: no click when played or cut.
        EXPECT_LT(std::abs(c.samples.front()), 330) << e;
        // 330 is about one percent of full scale.
        EXPECT_LT(std::abs(c.samples.back()), 330) << e;
    }
}

TEST(SoundBundle, MusicIsLongAndLoopsWithoutAClick) {
    const auto& clips = bundle();
    auto it = clips.find(kPrefix + "BGMPiano01.mp3");
    ASSERT_NE(it, clips.end());
    const Clip& c = it->second;
    EXPECT_GE(c.seconds(), 30.0);
    EXPECT_LT(peak(c), 32700);
    // Stops the test here, because the channel count is a divisor below.
    ASSERT_GE(c.channels, 1);
    // The jump from the last frame to the first must look like any other step of the waveform.
    std::vector<int> steps;
    const size_t ch = size_t(c.channels);
    size_t frames = c.samples.size() / ch;
    // Index i * ch picks the first channel of each frame, so steps are taken within one channel
    // and not between left and right.
    for (size_t i = 1; i < frames; ++i) steps.push_back(std::abs(c.samples[i * ch] - c.samples[(i - 1) * ch]));
    std::sort(steps.begin(), steps.end());
    // The value that about one step in a thousand reaches. With 1,000,000 steps it is index
    // 999000. Using it instead of the maximum keeps a few sharp attacks from loosening the limit.
    int p999 = steps[steps.size() * 999 / 1000];
    int seam = std::abs(c.samples.front() - c.samples[(frames - 1) * ch]);
    EXPECT_LE(seam, p999) << "loop seam jumps by " << seam;
    // And the level does not drop at the end (notes ring across the loop point).
    double rmsHead = 0, rmsTail = 0;
    // Half a second of frames, for example 11025 at 22050 Hz.
    size_t win = size_t(c.rate) / 2;
    for (size_t i = 0; i < win; ++i) {
        const double head = c.samples[i * ch], tail = c.samples[(frames - win + i) * ch];
        rmsHead += head * head;
        rmsTail += tail * tail;
    }
    // These are sums of squares over equal windows, so no root or mean is needed. Neither end may
    // have a tenth or less of the other's energy, roughly a factor of 3.2 in amplitude. Silence at
    // either end fails.
    EXPECT_GT(rmsTail, rmsHead * 0.1);
    EXPECT_GT(rmsHead, rmsTail * 0.1);
}
