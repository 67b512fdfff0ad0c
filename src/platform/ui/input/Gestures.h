#pragma once
// The player's gestures written onto a scripted pointer: tap, drag along a path, lift (drag up,
// then on), move an object's centre to a point, swipe sideways. The caller owns the pointer and
// keeps it until done(); each call appends steps, so gestures can follow one another.
//
//   engine::ScriptedPointer p;
//   engine::gestures::Drag(p, from, {to}, {.framesPerSegment = 6});
//   eng.StepUntil([&] { return p.done(); });
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/input/ScriptedPointer.h"

namespace engine::gestures {

// The first move of a drag: far enough up to pass the event system's drag threshold.
inline constexpr float kThresholdNudge = 12;

struct Style {
    int framesPerSegment = 4;  // frames per path segment
    int holdBeforeRelease = 0; // frames the pointer rests before it is released
    int waitAfter = 0;         // frames after the release before the gesture counts as done
};

// Press and release one frame later.
ScriptedPointer& Tap(ScriptedPointer& p, Vec2 at, int waitAfter = 0);
// Press at `from`, pass the drag threshold, follow `path`, release.
ScriptedPointer& Drag(ScriptedPointer& p, Vec2 from, const std::vector<Vec2>& path, Style style = {});
// A drag that first rises by `rise` and then goes to `to`.
ScriptedPointer& Lift(ScriptedPointer& p, Vec2 from, float rise, Vec2 to, Style style = {});
// A drag gripping an object at `grip` whose centre is `centre`, so that the centre ends at `target`
// (the path's end is raised by the threshold nudge, which the drag does not count).
ScriptedPointer& MoveCentre(ScriptedPointer& p, Vec2 grip, Vec2 centre, Vec2 target, Style style = {});
// A sideways drag from `from` to x = `toX`: the first move, `lead` pixels along x (signed), only
// passes the drag threshold; the rest takes `frames` frames.
ScriptedPointer& Swipe(ScriptedPointer& p, Vec2 from, float toX, float lead, int frames, Style style = {});

}  // namespace engine::gestures
