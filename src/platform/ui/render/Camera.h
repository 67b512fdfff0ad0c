#pragma once
// The main camera. UI canvases place their world space on screen pixels (y up) and the main
// camera is the identity, so world -> screen -> local conversions are exact.
#include "platform/core/Math.h"

namespace engine {

class Camera {
public:
    static Camera* main();
    Vec3 WorldToScreenPoint(Vec3 world) const { return {world.x, world.y, 0}; }
    Vec3 ScreenToWorldPoint(Vec3 screen) const { return {screen.x, screen.y, 0}; }
};

}  // namespace engine
