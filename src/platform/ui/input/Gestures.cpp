/*
 * Turns whole gestures into steps appended to a ScriptedPointer, to be played later at one per
 * frame. The drag helpers share one shape: a press, a first move that passes the drag threshold,
 * the path, then Finish for the hold, the release and the closing wait.
 */
#include "platform/ui/input/Gestures.h"

namespace engine::gestures {

namespace {
ScriptedPointer& Finish(ScriptedPointer& p, const Style& style) {
    if (style.holdBeforeRelease > 0) p.Wait(style.holdBeforeRelease);
    p.Release();
    if (style.waitAfter > 0) p.Wait(style.waitAfter);
    return p;
}
}  // namespace

ScriptedPointer& Tap(ScriptedPointer& p, Vec2 at, int waitAfter) {
    p.Tap(at);
    if (waitAfter > 0) p.Wait(waitAfter);
    return p;
}

ScriptedPointer& Drag(ScriptedPointer& p, Vec2 from, const std::vector<Vec2>& path, Style style) {
    p.Press(from).MoveTo(from + Vec2{0, kThresholdNudge}, 1);
    for (const Vec2& pt : path) p.MoveTo(pt, style.framesPerSegment);
    return Finish(p, style);
}

ScriptedPointer& Lift(ScriptedPointer& p, Vec2 from, float rise, Vec2 to, Style style) {
    return Drag(p, from, {from + Vec2{0, rise}, to}, style);
}

// Grip (100, 100), centre (110, 120) and target (300, 500) give a path end of (290, 492): the grip
// plus (190, 380), plus 12 up.
ScriptedPointer& MoveCentre(ScriptedPointer& p, Vec2 grip, Vec2 centre, Vec2 target, Style style) {
    return Drag(p, grip, {grip + (target - centre) + Vec2{0, kThresholdNudge}}, style);
}

ScriptedPointer& Swipe(ScriptedPointer& p, Vec2 from, float toX, float lead, int frames, Style style) {
    p.Press(from).MoveTo(from + Vec2{lead, 0}, 1).MoveTo({toX, from.y}, frames);
    return Finish(p, style);
}

}  // namespace engine::gestures
