#pragma once
// Signed-distance shapes and fills: coverage comes from the distance to the edge, which gives
// anti-aliased edges at any size and soft shapes (glows, shadows) from the same code.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Image.h"

namespace gen {

struct V2 {
    float x = 0, y = 0;
    V2 operator+(V2 o) const { return {x + o.x, y + o.y}; }
    V2 operator-(V2 o) const { return {x - o.x, y - o.y}; }
    V2 operator*(float s) const { return {x * s, y * s}; }
    V2 operator/(float s) const { return {x / s, y / s}; }
    V2 operator-() const { return {-x, -y}; }
};
inline float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }
inline float len(V2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline V2 rot(V2 p, float ang) {
    float c = std::cos(ang), s = std::sin(ang);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}
inline V2 lerpV(V2 a, V2 b, float t) { return a + (b - a) * t; }

inline float sdCircle(V2 p, V2 c, float r) { return len(p - c) - r; }
// Box centred at c with half size h and corner radius r.
inline float sdBox(V2 p, V2 c, V2 h, float r = 0) {
    V2 q{std::fabs(p.x - c.x) - h.x + r, std::fabs(p.y - c.y) - h.y + r};
    V2 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return len(m) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
inline float sdSegment(V2 p, V2 a, V2 b) {
    V2 pa = p - a, ba = b - a;
    float bb = dot(ba, ba);
    float h = bb > 0 ? std::clamp(dot(pa, ba) / bb, 0.0f, 1.0f) : 0.0f;
    return len(pa - ba * h);
}
// Ellipse (approximate distance; exact on the axes, good enough for anti-aliasing).
inline float sdEllipse(V2 p, V2 c, V2 r, float ang = 0) {
    V2 q = rot(p - c, -ang);
    float k = len({q.x / r.x, q.y / r.y});
    if (k < 1e-6f) return -std::min(r.x, r.y);
    float g = len({q.x / (r.x * r.x), q.y / (r.y * r.y)});
    return k * (k - 1) / std::max(g, 1e-6f);
}
inline float sdPolygon(const std::vector<V2>& v, V2 p) {
    float d = dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        V2 e = v[j] - v[i], w = p - v[i];
        float h = std::clamp(dot(w, e) / std::max(dot(e, e), 1e-12f), 0.0f, 1.0f);
        V2 b = w - e * h;
        d = std::min(d, dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// Distance to an open polyline (for strokes).
inline float sdPolyline(const std::vector<V2>& v, V2 p) {
    float d = 1e9f;
    for (size_t i = 1; i < v.size(); ++i) d = std::min(d, sdSegment(p, v[i - 1], v[i]));
    return d;
}
// Star polygon with n points.
inline std::vector<V2> starPoints(V2 c, float rOut, float rIn, int n, float ang = -1.5707963f) {
    std::vector<V2> v;
    for (int i = 0; i < 2 * n; ++i) {
        float a = ang + float(i) * 3.14159265f / float(n);
        float r = (i % 2) ? rIn : rOut;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return v;
}

// Coverage of a pixel whose centre is at distance d from an edge (negative inside).
inline float coverage(float d, float aa = 1.0f) { return clamp01(0.5f - d / aa); }
// Soft falloff for glows and shadows: 1 deep inside, 0 at `soft` outside.
inline float softCoverage(float d, float soft) { return 1.0f - smoothstep(-soft, soft, d); }

struct Box {
    float x0, y0, x1, y1;
};

// Fills the pixels of box b whose shape coverage is positive: colour(p) blended with
// coverage(sdf(p)) * opacity. p is the pixel centre.
template <class Sdf, class Col>
void fillSdfFn(Image& img, Box b, Sdf&& sdf, Col&& colour, float opacity = 1, float aa = 1) {
    int x0 = std::max(0, int(std::floor(b.x0 - aa))), y0 = std::max(0, int(std::floor(b.y0 - aa)));
    int x1 = std::min(img.width() - 1, int(std::ceil(b.x1 + aa)));
    int y1 = std::min(img.height() - 1, int(std::ceil(b.y1 + aa)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            V2 p{float(x) + 0.5f, float(y) + 0.5f};
            float c = coverage(sdf(p), aa) * opacity;
            if (c > 0) img.blend(x, y, colour(p), c);
        }
}
template <class Sdf>
void fillSdf(Image& img, Box b, Sdf&& sdf, RGB colour, float opacity = 1, float aa = 1) {
    fillSdfFn(img, b, sdf, [&](V2) { return colour; }, opacity, aa);
}
// Soft version (glow, shadow): falloff of width `soft` around the edge.
template <class Sdf>
void fillSoft(Image& img, Box b, Sdf&& sdf, RGB colour, float opacity, float soft) {
    int x0 = std::max(0, int(std::floor(b.x0 - soft))), y0 = std::max(0, int(std::floor(b.y0 - soft)));
    int x1 = std::min(img.width() - 1, int(std::ceil(b.x1 + soft)));
    int y1 = std::min(img.height() - 1, int(std::ceil(b.y1 + soft)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            V2 p{float(x) + 0.5f, float(y) + 0.5f};
            float c = softCoverage(sdf(p), soft) * opacity;
            if (c > 0) img.blend(x, y, colour, c);
        }
}
// Per-pixel function over a box: fn(p) -> {colour, alpha}.
template <class Fn>
void paint(Image& img, Box b, Fn&& fn) {
    int x0 = std::max(0, int(std::floor(b.x0))), y0 = std::max(0, int(std::floor(b.y0)));
    int x1 = std::min(img.width() - 1, int(std::ceil(b.x1)));
    int y1 = std::min(img.height() - 1, int(std::ceil(b.y1)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            V2 p{float(x) + 0.5f, float(y) + 0.5f};
            auto [c, a] = fn(p);
            if (a > 0) img.blend(x, y, c, std::min(a, 1.0f));
        }
}
inline Box circleBox(V2 c, float r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }
inline Box boxOf(const std::vector<V2>& v, float pad = 0) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (V2 p : v) {
        b.x0 = std::min(b.x0, p.x); b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x); b.y1 = std::max(b.y1, p.y);
    }
    return {b.x0 - pad, b.y0 - pad, b.x1 + pad, b.y1 + pad};
}

}  // namespace gen
