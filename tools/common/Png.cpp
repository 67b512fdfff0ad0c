// A fast PNG writer: per-row filter choice between Sub and Up, and a greedy LZ77 with fixed
// Huffman codes. Files come out somewhat larger than a full deflate, in a fraction of the time.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "Image.h"

namespace gen {

namespace {

// Entry n is byte n pushed through eight shift steps of the reflected CRC-32 polynomial, so crc()
// can consume a whole byte per lookup. The static local is built once on the first call, and C++
// makes that initialisation thread-safe, so encoders on several threads can share the table.
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> t = [] {
        std::array<uint32_t, 256> r{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            r[n] = c;
        }
        return r;
    }();
    return t;
}

// Returns the raw register without the final inversion, which chunk() applies. A running value can
// therefore be passed back in as c to continue over more data.
uint32_t crc(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
    const auto& t = crcTable();
    for (size_t i = 0; i < n; ++i) c = t[(c ^ p[i]) & 255] ^ (c >> 8);
    return c;
}

// Packs bit fields into bytes from the low end up. It appends to the caller's vector by reference,
// so nothing else may append there until flush(), or the pending bits would land after it.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void bits(uint32_t v, int n) {  // LSB first
        // v must have no bits set above n, because they would be ORed into the next field. For
        // example, bits(1, 1) then bits(1, 2) leaves acc_ = 3 with fill_ = 3. Fewer than 8 bits
        // remain pending after each call.
        acc_ |= uint64_t(v) << fill_;
        fill_ += n;
        while (fill_ >= 8) {
            out_.push_back(uint8_t(acc_));
            acc_ >>= 8;
            fill_ -= 8;
        }
    }
    void huff(uint32_t code, int n) {  // Huffman codes go MSB first
        uint32_t r = 0;
        // Reverses the code so that the LSB-first bits() emits its top bit first: 0x30 in 8 bits
        // becomes 0x0C.
        for (int i = 0; i < n; ++i) r |= ((code >> i) & 1) << (n - 1 - i);
        bits(r, n);
    }
    void flush() {
        // Pads the last partial byte with zero bits, so the checksum that follows starts on a byte
        // boundary.
        if (fill_ > 0) out_.push_back(uint8_t(acc_));
        acc_ = 0;
        fill_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int fill_ = 0;
};

void literal(BitWriter& w, int v) {
    const auto u = static_cast<uint32_t>(v);  // a literal/length symbol, 0..287
    // The four ranges are deflate's fixed code lengths. Byte 65 becomes 0x71 in 8 bits, byte 200
    // becomes 0x1C8 in 9, and end-of-block 256 becomes 0 in 7.
    if (u < 144) w.huff(0x30 + u, 8);
    else if (u < 256) w.huff(0x190 + u - 144, 9);
    else if (u < 280) w.huff(u - 256, 7);
    else w.huff(0xC0 + u - 280, 8);
}

void match(BitWriter& w, int length, int distance) {
    static const int lbase[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lext[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int dbase[] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int dext[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // Scans down to the largest base that fits, so length must be at least 3 and distance at least
    // 1 or the index would run below zero. Length 20 picks base 19: symbol 269 plus two extra bits
    // holding 1.
    int li = 28;
    while (lbase[li] > length) --li;
    literal(w, 257 + li);
    if (lext[li]) w.bits(uint32_t(length - lbase[li]), lext[li]);
    int di = 29;
    while (dbase[di] > distance) --di;
    // Distance symbols are plain 5-bit codes, but still go MSB first, while their extra bits go
    // LSB first. Distance 100 gives symbol 13 (base 97) and five extra bits holding 3.
    w.huff(uint32_t(di), 5);
    if (dext[di]) w.bits(uint32_t(distance - dbase[di]), dext[di]);
}

void appendAdler(std::vector<uint8_t>& out, const std::vector<uint8_t>& in) {
    const size_t n = in.size();
    uint32_t a = 1, b = 0;
    for (size_t p = 0; p < n;) {
        size_t end = std::min(n, p + 5552);  // largest run without overflow before the modulo
        for (; p < end; ++p) {
            a += in[p];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    // Taken over the uncompressed bytes and stored big-endian. A single byte 5 gives a = 6 and b =
    // 6, hence 0x00060006.
    uint32_t adler = (b << 16) | a;
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(adler >> s));
}

std::vector<uint8_t> zlibFixed(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out{0x78, 0x01};
    out.reserve(in.size() / 2);
    BitWriter w(out);
    w.bits(1, 1);  // final block
    w.bits(1, 2);  // fixed Huffman
    constexpr int kHashBits = 16, kWindow = 32768, kMaxLen = 258;
    // Holds only the latest position for each hash, with -1 for none, so each step tries at most
    // one candidate.
    std::vector<int32_t> head(size_t(1) << kHashBits, -1);
    size_t n = in.size(), i = 0;
    // Reads three bytes, so callers check p + 3 <= n first. Different triples can share a hash,
    // which is why the bytes are compared before a match is accepted.
    auto hash = [&](size_t p) { return ((uint32_t(in[p]) << 16 | uint32_t(in[p + 1]) << 8 | in[p + 2]) * 2654435761u) >> (32 - kHashBits); };
    while (i < n) {
        int best = 0;
        size_t cand = 0;
        if (i + 3 <= n) {
            uint32_t h = hash(i);
            int32_t prev = head[h];
            head[h] = int32_t(i);
            if (prev >= 0 && i - size_t(prev) <= kWindow) {
                size_t limit = std::min<size_t>(kMaxLen, n - i);
                // The match may run past i into bytes it is itself producing. For "aaaaa" this
                // gives one literal, then length 4 at distance 1.
                size_t l = 0;
                while (l < limit && in[size_t(prev) + l] == in[i + l]) ++l;
                if (l >= 3) { best = int(l); cand = size_t(prev); }
            }
        }
        if (best >= 3) {
            match(w, best, int(i - cand));
            // Enters the skipped positions too, so later data can match inside this run. Position
            // i is already in the table.
            for (size_t k = i + 1; k < i + size_t(best) && k + 3 <= n; ++k) head[hash(k)] = int32_t(k);
            i += size_t(best);
        } else {
            literal(w, in[i]);
            ++i;
        }
    }
    literal(w, 256);
    w.flush();
    appendAdler(out, in);
    return out;
}

// Stored (uncompressed) deflate blocks: larger files that a decoder reads at copy speed.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out{0x78, 0x01};
    out.reserve(in.size() + in.size() / 65535 * 5 + 16);
    size_t p = 0;
    // The body runs at least once, so empty input still yields a final block of length 0.
    do {
        const size_t len = std::min<size_t>(65535, in.size() - p);
        const bool last = p + len == in.size();
        // Stored blocks consist of whole bytes, so the three header bits and their padding always
        // fit exactly one byte. The length and its complement follow, low byte first.
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(len & 0xFF));
        out.push_back(uint8_t(len >> 8));
        out.push_back(uint8_t(~len & 0xFF));
        out.push_back(uint8_t((~len >> 8) & 0xFF));
        out.insert(out.end(), in.begin() + std::ptrdiff_t(p), in.begin() + std::ptrdiff_t(p + len));
        p += len;
    } while (p < in.size());
    appendAdler(out, in);
    return out;
}

void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    uint32_t len = uint32_t(data.size());
    for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(len >> s));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length field, hence the start taken after
    // it.
    uint32_t c = crc(&png[start], png.size() - start) ^ 0xFFFFFFFFu;
    for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(c >> s));
}

}  // namespace

std::vector<uint8_t> encodePng(int w, int h, int channels, const std::vector<uint8_t>& pixels, PngPacking packing) {
    if (w <= 0 || h <= 0 || (channels != 3 && channels != 4) || pixels.size() != gridSize(w, h, channels))
        throw std::runtime_error("bad image for PNG");
    size_t stride = gridSize(w, 1, channels);
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * static_cast<size_t>(h));
    std::vector<uint8_t> sub(stride), up(stride);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &pixels[size_t(y) * stride];
        const uint8_t* prev = y ? row - stride : nullptr;
        uint64_t costSub = 0, costUp = 0;
        for (size_t x = 0; x < stride; ++x) {
            // Subtracts the same channel of the pixel to the left, or 0 for the first pixel. The
            // result wraps modulo 256, so 10 - 250 is stored as 16.
            sub[x] = uint8_t(row[x] - (x >= size_t(channels) ? row[x - size_t(channels)] : 0));
            up[x] = uint8_t(row[x] - (prev ? prev[x] : 0));
            // Read as signed, a difference of 255 counts as 1, so small steps down cost as little
            // as small steps up.
            costSub += uint64_t(std::abs(int(int8_t(sub[x]))));
            costUp += uint64_t(std::abs(int(int8_t(up[x]))));
        }
        if (packing == PngPacking::FastToRead) {
            raw.push_back(0);  // no filter: nothing to undo when read
            raw.insert(raw.end(), row, row + stride);
            continue;
        }
        // The first row has no row above and takes Sub, as does a tie.
        bool useUp = prev && costUp < costSub;
        raw.push_back(useUp ? 2 : 1);
        raw.insert(raw.end(), useUp ? up.begin() : sub.begin(), useUp ? up.end() : sub.end());
    }
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr(13, 0);
    for (int s = 0; s < 4; ++s) {
        ihdr[size_t(s)] = uint8_t(uint32_t(w) >> (24 - 8 * s));
        ihdr[size_t(4 + s)] = uint8_t(uint32_t(h) >> (24 - 8 * s));
    }
    // Eight bits per channel, then colour type 6 for RGBA or 2 for RGB. The three bytes left at
    // zero select the standard compression and filter methods and no interlacing.
    ihdr[8] = 8;
    ihdr[9] = channels == 4 ? 6 : 2;
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", packing == PngPacking::FastToRead ? zlibStored(raw) : zlibFixed(raw));
    chunk(png, "IEND", {});
    return png;
}

}  // namespace gen
