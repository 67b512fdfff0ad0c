#include "Shapes.h"

#include <algorithm>
#include <cmath>

#include "common/Rng.h"

namespace gen::jig {

namespace {

float gridX(int k) { return float(k) * kBoardW / kCols; }
float gridY(int k) { return float(k) * kBoardH / kRows; }

V2 bezier(V2 a, V2 b, V2 c, V2 d, float t) {
    float u = 1 - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

// One edge in edge coordinates: (t along 0..1, s across in units of the edge length), from
// (0, 0) to (1, 0). Tabs bulge toward +s.
std::vector<V2> tabProfile(Rng& rng) {
    float c = rng.uniform(0.43f, 0.57f);      // tab centre along the edge
    float neck = rng.uniform(0.05f, 0.065f);  // half width of the neck
    float head = rng.uniform(0.11f, 0.14f);   // head radius
    float hgt = rng.uniform(0.19f, 0.23f);    // tab height
    float skew = rng.uniform(-0.025f, 0.025f);
    float tilt = rng.uniform(-0.02f, 0.02f);
    float wave = rng.uniform(-0.02f, 0.02f);
    float hy = hgt - head;  // head centre height
    V2 hc{c + skew, hy};
    // Control polygon of five cubic segments: shoulder, neck left, head, neck right, shoulder.
    struct Seg { V2 a, b, c, d; };
    V2 nl{c - neck, 0.0f + tilt * 0.5f}, nr{c + neck, 0.0f - tilt * 0.5f};
    V2 hl{hc.x - head, hc.y + tilt}, hr{hc.x + head, hc.y - tilt}, top{hc.x, hgt};
    Seg segs[] = {
        {{0, 0}, {0.2f, wave}, {nl.x - 0.12f, -0.03f - wave * 0.5f}, nl},
        {nl, {nl.x + 0.035f, 0.07f}, {hl.x - 0.01f, hl.y - 0.07f}, hl},
        {hl, {hl.x, hl.y + head * 0.55f}, {top.x - head * 0.55f, top.y}, top},
        {top, {top.x + head * 0.55f, top.y}, {hr.x, hr.y + head * 0.55f}, hr},
        {hr, {hr.x + 0.01f, hr.y - 0.07f}, {nr.x - 0.035f, 0.07f}, nr},
        {nr, {nr.x + 0.12f, -0.03f + wave * 0.5f}, {0.8f, -wave}, {1, 0}},
    };
    std::vector<V2> pts;
    for (const Seg& sg : segs)
        for (int i = (pts.empty() ? 0 : 1); i <= 16; ++i) pts.push_back(bezier(sg.a, sg.b, sg.c, sg.d, float(i) / 16));
    return pts;
}

// Maps an edge profile onto the board between two grid corners; dir = +1 bulges toward the
// normal (right for vertical edges, up for horizontal ones).
std::vector<V2> placeEdge(const std::vector<V2>& prof, V2 a, V2 b, float dir) {
    V2 along = b - a;
    float l = len(along);
    V2 n{-along.y / l, along.x / l};  // left normal of a->b
    if (n.x < -0.5f || n.y < -0.5f) n = -n;
    std::vector<V2> out;
    out.reserve(prof.size());
    for (V2 p : prof) out.push_back(a + along * p.x + n * (p.y * l * dir));
    return out;
}

// Polygon boundary of one piece, plus which parts are seams (outer edges are pushed far out
// and clipped later, so they never grow past the board).
void appendEdge(std::vector<V2>& poly, const std::vector<V2>& edge, bool reverse) {
    if (reverse)
        for (size_t i = edge.size(); i-- > 0;) poly.push_back(edge[i]);
    else
        for (V2 p : edge) poly.push_back(p);
}

}  // namespace

std::vector<Piece> cutBoard(uint64_t seed) {
    Rng rng(seed);
    // Vertical inner edges v[y][x] between (x, y) and (x + 1, y); horizontal h[y][x] between
    // (x, y) and (x, y + 1).
    std::vector<std::vector<V2>> vEdges(size_t(kRows * (kCols - 1))), hEdges(size_t((kRows - 1) * kCols));
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols - 1; ++x) {
            auto prof = tabProfile(rng);
            vEdges[size_t(y * (kCols - 1) + x)] = placeEdge(prof, {gridX(x + 1), gridY(y)}, {gridX(x + 1), gridY(y + 1)}, rng.sign());
        }
    for (int y = 0; y < kRows - 1; ++y)
        for (int x = 0; x < kCols; ++x) {
            auto prof = tabProfile(rng);
            hEdges[size_t(y * kCols + x)] = placeEdge(prof, {gridX(x), gridY(y + 1)}, {gridX(x + 1), gridY(y + 1)}, rng.sign());
        }
    const float far = float(kPad) + 30;
    std::vector<Piece> pieces;
    for (int cy = 0; cy < kRows; ++cy)
        for (int cx = 0; cx < kCols; ++cx) {
            float x0 = gridX(cx), x1 = gridX(cx + 1), y0 = gridY(cy), y1 = gridY(cy + 1);
            std::vector<V2> poly;
            // Bottom edge, left to right.
            if (cy == 0) { poly.push_back({x0, y0}); poly.push_back({x0, y0 - far}); poly.push_back({x1, y0 - far}); poly.push_back({x1, y0}); }
            else appendEdge(poly, hEdges[size_t((cy - 1) * kCols + cx)], false);
            // Right edge, bottom to top.
            if (cx == kCols - 1) { poly.push_back({x1 + far, y0}); poly.push_back({x1 + far, y1}); }
            else appendEdge(poly, vEdges[size_t(cy * (kCols - 1) + cx)], false);
            // Top edge, right to left.
            if (cy == kRows - 1) { poly.push_back({x1, y1 + far}); poly.push_back({x0, y1 + far}); }
            else appendEdge(poly, hEdges[size_t(cy * kCols + cx)], true);
            // Left edge, top to bottom.
            if (cx == 0) { poly.push_back({x0 - far, y1}); poly.push_back({x0 - far, y0}); }
            else appendEdge(poly, vEdges[size_t(cy * (kCols - 1) + cx - 1)], true);

            Piece pc;
            pc.index = cy * kCols + cx;
            pc.cx = cx;
            pc.cy = cy;
            pc.left = int(std::floor(x0)) - kPad;
            pc.bottom = int(std::floor(y0)) - kPad;
            pc.w = int(std::ceil(x1)) + kPad - pc.left;
            pc.h = int(std::ceil(y1)) + kPad - pc.bottom;
            // Inside test per texel centre (even-odd scanlines), then the distance to the boundary
            // near it, so the piece reaches kOverlap past every shared edge with a 1 px ramp.
            std::vector<float> dist(gridSize(pc.w, pc.h), 1e9f);
            std::vector<uint8_t> inside(gridSize(pc.w, pc.h), 0);
            for (int j = 0; j < pc.h; ++j) {
                float py = float(pc.bottom + j) + 0.5f;
                std::vector<float> xs;
                for (size_t i = 0, k = poly.size() - 1; i < poly.size(); k = i++) {
                    V2 a = poly[k], b = poly[i];
                    if ((a.y <= py) != (b.y <= py)) xs.push_back(a.x + (py - a.y) / (b.y - a.y) * (b.x - a.x));
                }
                std::sort(xs.begin(), xs.end());
                for (size_t q = 0; q + 1 < xs.size(); q += 2) {
                    int i0 = std::max(0, int(std::ceil(xs[q] - 0.5f - float(pc.left))));
                    int i1 = std::min(pc.w - 1, int(std::floor(xs[q + 1] - 0.5f - float(pc.left))));
                    for (int i = i0; i <= i1; ++i) inside[gridIndex(i, j, pc.w)] = 1;
                }
            }
            const float reach = kOverlap + 1.5f;
            for (size_t i = 0, k = poly.size() - 1; i < poly.size(); k = i++) {
                V2 a = poly[k], b = poly[i];
                int bx0 = std::max(0, int(std::floor(std::min(a.x, b.x) - reach)) - pc.left);
                int bx1 = std::min(pc.w - 1, int(std::ceil(std::max(a.x, b.x) + reach)) - pc.left);
                int by0 = std::max(0, int(std::floor(std::min(a.y, b.y) - reach)) - pc.bottom);
                int by1 = std::min(pc.h - 1, int(std::ceil(std::max(a.y, b.y) + reach)) - pc.bottom);
                for (int j = by0; j <= by1; ++j)
                    for (int ii = bx0; ii <= bx1; ++ii) {
                        V2 p{float(pc.left + ii) + 0.5f, float(pc.bottom + j) + 0.5f};
                        float d = sdSegment(p, a, b);
                        float& slot = dist[gridIndex(ii, j, pc.w)];
                        if (d < slot) slot = d;
                    }
            }
            pc.alpha.assign(gridSize(pc.w, pc.h), 0.0f);
            for (int j = 0; j < pc.h; ++j)
                for (int i = 0; i < pc.w; ++i) {
                    float bx = float(pc.left + i) + 0.5f, by = float(pc.bottom + j) + 0.5f;
                    // Clip to the board, one texel beyond its left and bottom border: the cutting
                    // routine samples the shape between texels and drops that first row and column.
                    if (bx < -1 || by < -1 || bx > float(kBoardW) || by > float(kBoardH)) continue;
                    size_t k = gridIndex(i, j, pc.w);
                    float sd = inside[k] ? dist[k] : -dist[k];  // > 0 inside
                    pc.alpha[k] = clamp01(1 + (sd + kOverlap));
                }
            pieces.push_back(std::move(pc));
        }
    return pieces;
}

}  // namespace gen::jig
