#pragma once
// Clips the object's children (drawing and hit testing) to this object's rect (its screen-aligned
// bounds), without needing a graphic. The usual viewport of a scroll view.
//
// Template entry: { "type": "RectMask2D" }
#include "platform/core/Object.h"

namespace engine {

class RectMask2D : public Component {};

}  // namespace engine
