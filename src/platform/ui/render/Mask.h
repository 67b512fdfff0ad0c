#pragma once
// Clips the object's children (drawing and hit testing) to the rect of this object's graphic.
// The clip is the screen-aligned bounds of that rect: rotated masks clip to their bounding box,
// and the graphic's alpha does not shape the clip. showMaskGraphic = false hides the graphic
// itself while it still clips.
//
// Template entry: { "type": "Mask", "showMaskGraphic": true }
#include "platform/core/Object.h"

namespace engine {

class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

}  // namespace engine
