/*
 * Keeps the frame size in process-wide numbers, never below 1 x 1, and hands out one shared
 * camera.
 */
#include "platform/ui/render/Screen.h"

#include <algorithm>

#include "platform/ui/render/Camera.h"

namespace engine {

namespace {
int g_w = 1080, g_h = 1920;
}

int Screen::width() { return g_w; }
int Screen::height() { return g_h; }
void Screen::SetSize(int w, int h) {
    g_w = std::max(1, w);
    g_h = std::max(1, h);
}
void Screen::Reset() { SetSize(1080, 1920); }

Camera* Camera::main() {
    static Camera cam;
    return &cam;
}

}  // namespace engine
