#pragma once
// A canvas: the root of a tree of UI objects drawn on screen ("screen space overlay", the only
// render mode). A root canvas scales its reference layout (1080 x 1920 by default) to the screen,
// matched on width by default: its rect is screen / scaleFactor and its world space is screen
// pixels (y up), so world -> screen -> local conversions are exact with the identity camera.
//
// Drawing and raycasts visit root canvases by ascending sort order (ties: the order they were
// enabled), and inside a canvas the object tree in order (later siblings on top). A canvas
// nested under another canvas is drawn in place with its parent's tree.
//
// Template entry: { "type": "Canvas", "sortOrder": 0, "referenceResolution": [1080, 1920],
//   "match": 0 }   ("CanvasScaler" entries with "referenceResolution"/"match" feed the same values).
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class Canvas : public Component {
public:
    int sortOrder = 0;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;  // 0 = width, 1 = height (logarithmic blend between)

    // Screen pixels per layout unit of this canvas's root.
    float scaleFactor() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // Size of the root canvas rect in layout units.
    Vec2 size() const;

    // Root canvases in drawing order.
    static std::vector<Canvas*> RootCanvases();
    // Places every root canvas on the screen and runs the layout groups. The input phase, the late
    // phase and drawing call it; call it after building UI by code to read positions at once.
    static void UpdateCanvases();
    // The root canvas above `go`, or null.
    static Canvas* RootCanvasOf(const GameObject* go);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~Canvas() override;

    void ApplyToTransform();

private:
    void Unregister();
    uint64_t enableOrder_ = 0;
};

// A scaler on the canvas object overrides the canvas's reference values; a raycaster is a
// placeholder (every canvas is raycast).
class CanvasScaler : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;
};
class GraphicRaycaster : public Component {};

}  // namespace engine
