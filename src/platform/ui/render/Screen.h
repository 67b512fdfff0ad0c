#pragma once
// The drawn frame in pixels: in a window the letter-boxed 9:16 area, headless the offscreen
// frame. Screen space has its origin at the bottom-left and y up. Without a display the screen
// is the 1080 x 1920 reference layout at scale 1 (tests that need no pixels run that way).
namespace engine {

class Screen {
public:
    static int width();
    static int height();
    // Display use (and tests): sets the frame size; canvases follow on their next layout.
    static void SetSize(int width, int height);
    static void Reset();  // back to 1080 x 1920
};

}  // namespace engine
