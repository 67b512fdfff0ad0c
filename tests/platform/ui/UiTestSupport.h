#pragma once
// Shared fixtures of the UI tests: the engine harness with the UI test content as an asset root,
// and a headless display for the tests that look at pixels.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Registry.h"
#include "platform/ui/render/Display.h"
#include "platform/ui/render/Screen.h"
#include "support/TestEngine.h"

namespace uitest {

inline std::string DataDir() { return testsupport::SourceDir() + "/tests/platform/ui/data"; }

inline testsupport::TestEngine::Options Options(std::vector<std::string> extra = {}) {
    testsupport::TestEngine::Options o;
    o.extraAssetRoots = {DataDir()};
    for (auto& e : extra) o.extraAssetRoots.push_back(e);
    return o;
}

// A headless frame of 540 x 960 (scale 0.5) for the lifetime of the object.
class HeadlessDisplay {
public:
    explicit HeadlessDisplay(float scale = 0.5f, std::string shots = "", int every = 0) {
        engine::DisplayOptions o;
        o.headless = true;
        o.windowScale = scale;
        o.screenshotDir = std::move(shots);
        o.screenshotEvery = every;
        ok_ = engine::Display::Init(o);
    }
    ~HeadlessDisplay() { engine::Display::Shutdown(); }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

inline bool Near(engine::Color a, engine::Color b, float tol = 0.06f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

inline std::string Str(engine::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " + std::to_string(c.a) + ")";
}

}  // namespace uitest
