// The pixel row kernels against their plain rule, byte for byte, at every length around the vector
// widths (32 bytes, 8 pixels) where the overlapping tails and the scalar remainders take over,
// and at the weights that take their own paths (0, 128, 256 and past it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/resources/PixelOps.h"

using namespace engine;

namespace {

// The reference the kernels must match: a weighted mean in 256ths, where adding 128 before the
// shift rounds halves up. For a = 10, b = 20, w = 64: (1920 + 1280 + 128) >> 8 = 13, from an exact
// 12.5.
uint8_t PixelRule(uint8_t a, uint8_t b, uint32_t w) {
    // Above 256 the unsigned 256 - w would wrap around, so such weights give b outright. At
    // exactly 256 the formula would give b as well.
    if (w >= 256) return b;
    return static_cast<uint8_t>((a * (256 - w) + b * w + 128) >> 8);
}

// Bits run from the lowest upward within each byte: x = 10 is bit 2 of byte 1.
bool MaskBit(const std::vector<uint8_t>& bits, int x) {
    return (bits[static_cast<size_t>(x / 8)] >> (x % 8)) & 1;
}

// Takes the generator by reference, so successive calls give different data, while the fixed seed
// in each test repeats the same data on every run.
std::vector<uint8_t> RandomBytes(size_t n, std::mt19937& rng) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

const int kRowLengths[] = {1, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100};
const uint32_t kBlendWeights[] = {0, 1, 64, 127, 128, 129, 255, 256, 300};

TEST(PixelOps, BlendsFollowTheRoundedRuleAtEveryLengthAndWeight) {
    std::mt19937 rng(7);
    for (int pixels : kRowLengths) {
        const size_t n = static_cast<size_t>(pixels) * 4;
        // The 8 spare bytes cover the n + 3 length below, which reads past the last whole pixel.
        const auto a = RandomBytes(n + 8, rng), b = RandomBytes(n + 8, rng);
        // Random mask bits: both alpha outcomes in every run of eight pixels.
        auto bits = RandomBytes(static_cast<size_t>(pixels + 7) / 8 + 1, rng);
        for (uint32_t w : kBlendWeights) {
            const std::string at = std::to_string(pixels) + " pixels, weight " + std::to_string(w);
            // Bytes, also at lengths that are no whole pixel.
            for (size_t len : {n, n + 3}) {
                // Four guard bytes follow the output. The one at out[len] must still hold 0xAB
                // afterwards, which catches a tail that runs over.
                std::vector<uint8_t> out(len + 4, 0xAB);
                pixels::BlendBytes(a.data(), b.data(), out.data(), len, w);
                for (size_t k = 0; k < len; ++k) ASSERT_EQ(out[k], PixelRule(a[k], b[k], w)) << at << ", byte " << k;
                EXPECT_EQ(out[len], 0xAB) << at << ": wrote past the end";
            }
            std::vector<uint8_t> row(n + 4, 0xAB);
            pixels::BlendRowMasked(a.data(), b.data(), row.data(), pixels, w, bits.data());
            for (int x = 0; x < pixels; ++x)
                for (int c = 0; c < 4; ++c) {
                    const size_t k = static_cast<size_t>(x * 4 + c);
                    // The mask touches channel 3 alone: colours are blended whatever the bit says,
                    // and a zero bit forces the alpha to 0.
                    const uint8_t want = c == 3 && !MaskBit(bits, x) ? 0 : PixelRule(a[k], b[k], w);
                    ASSERT_EQ(row[k], want) << at << ", pixel " << x << " channel " << c;
                }
            EXPECT_EQ(row[n], 0xAB) << at << ": wrote past the end";
            const uint32_t pa = pixels::Load(a.data()), pb = pixels::Load(b.data());
            // The weight is capped for the single-pixel call. For 300 both sides still agree,
            // since the rule also returns b from 256 on.
            const uint32_t blended = pixels::BlendPixel(pa, pb, std::min<uint32_t>(w, 256));
            // Channel c sits at bits 8 * c of the packed pixel, with byte 0 lowest.
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ((blended >> (8 * c)) & 0xFF, PixelRule(a[static_cast<size_t>(c)], b[static_cast<size_t>(c)], w)) << at;
        }
    }
}

TEST(PixelOps, MasksClearOnlyTheAlphaOfPixelsWhoseBitIsZero) {
    std::mt19937 rng(11);
    for (int pixels : kRowLengths) {
        const auto before = RandomBytes(static_cast<size_t>(pixels) * 4, rng);
        // Exactly as many bytes as the row needs: 9 pixels take (9 + 7) / 8 = 2.
        const auto bits = RandomBytes(static_cast<size_t>(pixels + 7) / 8, rng);
        // The mask is applied in place, so the untouched copy stays as the reference.
        auto row = before;
        pixels::ApplyMask(row.data(), bits.data(), pixels);
        for (int x = 0; x < pixels; ++x)
            for (int c = 0; c < 4; ++c) {
                const size_t k = static_cast<size_t>(x * 4 + c);
                ASSERT_EQ(row[k], c == 3 && !MaskBit(bits, x) ? 0 : before[k]) << pixels << " pixels, pixel " << x;
            }
    }
}

TEST(PixelOps, OpaqueBitsMarkExactlyTheFullyOpaquePixels) {
    std::mt19937 rng(13);
    for (int w : {1, 15, 16, 17, 63, 64, 65, 130}) {
        auto row = RandomBytes(static_cast<size_t>(w) * 4, rng);
        // Alphas around the edge: 255 counts, 254 and 0 do not; colours never matter.
        const uint8_t alphas[] = {255, 254, 0, 255, 128, 255, 255, 1};
        // Stepping by 5 through 8 entries visits all of them in any eight neighbouring pixels, and
        // adding w shifts the start, so the opaque pixels fall in different places for each width.
        for (int x = 0; x < w; ++x) row[static_cast<size_t>(x) * 4 + 3] = alphas[(x * 5 + w) % 8];
        // Every bit starts as 1, so the kernel has to write the zeros itself; stale bits would
        // show. 130 pixels need (130 + 63) / 64 = 3 words.
        std::vector<uint64_t> words(static_cast<size_t>(w + 63) / 64, ~uint64_t{0});
        pixels::OpaqueBits(row.data(), w, words.data());
        for (int x = 0; x < w; ++x)
            ASSERT_EQ((words[static_cast<size_t>(x / 64)] >> (x % 64)) & 1, row[static_cast<size_t>(x) * 4 + 3] == 255 ? 1u : 0u)
                << w << " pixels, pixel " << x;
        // A width that fills its last word has no spare bits to check. For 130 the remainder is 2,
        // so everything above the lowest two bits of the last word must be 0.
        if (w % 64) {
            EXPECT_EQ(words.back() >> (w % 64), 0u) << w << " pixels: bits past the row";
        }
    }
}

#ifdef PUZZLE_PIXELS_AVX2
TEST(PixelOps, AveragedRowsGiveTheBytesOfBlendingAlongXThenY) {
    if (!pixels::HasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
    std::mt19937 rng(17);
    for (int count : kRowLengths) {
        // Two pixels more than the output, because the sample at index count reads pixels count
        // and count + 1.
        const size_t n = static_cast<size_t>(count + 2) * 4;
        const auto r0 = RandomBytes(n, rng), r1 = RandomBytes(n, rng);
        const auto bits = RandomBytes(static_cast<size_t>(count + 7) / 8 + 1, rng);
        std::vector<uint8_t> out(static_cast<size_t>(count) * 4 + 4, 0xAB);
        pixels::AverageRowsMaskedAvx2(r0.data(), r1.data(), out.data(), count, bits.data());
        auto sample = [&](int x, int c) {
            const size_t k = static_cast<size_t>(x * 4 + c);
            // Each row is averaged along x first, then the two results along y, with rounding at
            // every step, so the order and the stages matter. Values 0, 1 over 0, 0 give 1 and 0,
            // then 1, whereas rounding the plain mean 0.25 once would give 0.
            return PixelRule(PixelRule(r0[k], r0[k + 4], 128), PixelRule(r1[k], r1[k + 4], 128), 128);
        };
        for (int x = 0; x < count; ++x)
            for (int c = 0; c < 4; ++c) {
                uint8_t want = c == 3 && !MaskBit(bits, x) ? 0 : sample(x, c);
                // Only the colours are taken from the far end; the alpha of pixel 0 keeps its own
                // sample and its own mask bit.
                if (x == 0 && c < 3) want = sample(count, c);  // the row wraps onto pixel 0
                ASSERT_EQ(out[static_cast<size_t>(x * 4 + c)], want) << count << " pixels, pixel " << x << " channel " << c;
            }
        EXPECT_EQ(out[static_cast<size_t>(count) * 4], 0xAB) << count << " pixels: wrote past the end";
    }
}
#endif

}  // namespace
