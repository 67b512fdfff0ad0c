#pragma once
// A headless display for screenshot tests (header only; the test links the engine's UI part):
// drawn at half the reference size, each shot written to the test binary folder.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/render/Display.h"
#include "support/TestEngine.h"

namespace testsupport {

class HeadlessDisplay {
public:
    explicit HeadlessDisplay(std::string prefix) : prefix_(std::move(prefix)) {
        engine::DisplayOptions o;
        o.headless = true;
        o.windowScale = 0.5f;
        up_ = engine::Display::Init(o);
    }
    ~HeadlessDisplay() {
        if (up_) engine::Display::Shutdown();
    }
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

    bool up() const { return up_; }
    // Captures the frame drawn last and writes it as <prefix><name>.png.
    engine::FrameImage Shot(const std::string& name) const {
        engine::FrameImage frame;
        EXPECT_TRUE(engine::Display::Capture(frame));
        const std::string png = BinDir() + "/" + prefix_ + name + ".png";
        EXPECT_TRUE(frame.SavePNG(png)) << png;
        return frame;
    }

private:
    std::string prefix_;
    bool up_ = false;
};

}  // namespace testsupport
