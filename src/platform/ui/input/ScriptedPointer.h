#pragma once
// A scripted pointer: press at a point, move along a path over N frames, release. It goes through
// the same path as the mouse: with a display running it pushes SDL mouse events (window pixels,
// mapped back through the letter-box by the event pump), otherwise it feeds the input queue the
// pump feeds. One script step is taken per frame, in the input phase, before the event system.
//
//   engine::ScriptedPointer p;
//   p.Press({540, 400}).MoveTo({540, 900}, 20).Release();
//   eng.StepUntil([&] { return p.done(); });
//
// Positions are screen pixels (y up); ScreenPointOf gives the centre of an object's rect.
#include <deque>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class ScriptedPointer {
public:
    ScriptedPointer();
    ~ScriptedPointer();
    ScriptedPointer(const ScriptedPointer&) = delete;
    ScriptedPointer& operator=(const ScriptedPointer&) = delete;

    ScriptedPointer& Press(Vec2 screen, int button = 0);
    // Moves in a straight line to `screen`, one move event per frame over `frames` frames.
    ScriptedPointer& MoveTo(Vec2 screen, int frames = 1);
    // Moves through the points, `framesPerSegment` frames each.
    ScriptedPointer& Path(const std::vector<Vec2>& points, int framesPerSegment = 1);
    ScriptedPointer& Release();
    ScriptedPointer& Wait(int frames);
    // Press, release one frame later.
    ScriptedPointer& Tap(Vec2 screen) { return Press(screen).Release(); }

    bool done() const;
    Vec2 position() const;
    // Whether events go through SDL (a display is running) or straight into the input queue.
    static bool viaSdl();

    static Vec2 ScreenPointOf(const GameObject* go);
    // Engine use: every live pointer takes its step for this frame.
    static void TickAll();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
