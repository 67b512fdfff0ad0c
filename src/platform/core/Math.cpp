/*
 * Builds and inverts 2D affine matrices; TRS scales first, then rotates counter-clockwise, then
 * translates.
 */
#include "platform/core/Math.h"

namespace engine {

Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    if (det == 0.0f || !std::isfinite(det)) return {0, 0, 0, 0, 0, 0};  // a collapsed transform maps nowhere
    float id = 1.0f / det;
    Affine2 r;
    r.a = d * id;
    r.b = -b * id;
    r.c = -c * id;
    r.d = a * id;
    // Uses the inverted 2x2 part already in r, so applying the matrix and then its inverse returns
    // the starting point.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Affine2 Affine2::TRS(Vec2 t, float rotationDeg, Vec2 s) {
    float cs = 1, sn = 0;
    // Exact quarter turns keep axis-aligned layouts free of rounding noise.
    float q = rotationDeg / 90.0f;
    if (q == std::floor(q)) {
        // The second fmod lifts negative turns into 0..3: -90 degrees gives q = -1, then 3, so cos
        // 0 and sin -1.
        int k = static_cast<int>(std::fmod(std::fmod(q, 4.0f) + 4.0f, 4.0f));
        const float kc[4] = {1, 0, -1, 0}, ks[4] = {0, 1, 0, -1};
        cs = kc[k];
        sn = ks[k];
    } else {
        cs = std::cos(rotationDeg * kDeg2Rad);
        sn = std::sin(rotationDeg * kDeg2Rad);
    }
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

}  // namespace engine
