#pragma once
// The autoplay's hand: it owns the scripted pointer of the gesture in flight, waits for the board
// to settle between gestures and counts the drags. Gestures come from engine::gestures.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/input/ScriptedPointer.h"

namespace engine {
class Button;
}

namespace autoplay {

// A button a player could press now.
bool Usable(engine::Button* b);

class Hand {
public:
    static constexpr int kSettleFrames = 8;  // quiet frames before the next gesture

    // False while a gesture plays or the frames after it are not yet quiet.
    bool Ready();
    // No pointer may outlive the engine.
    void Drop() { pointer_.reset(); }

    void Tap(engine::Button* button, const std::string& what);
    void TapAt(engine::Vec2 at);
    // Press, cross the drag threshold, follow the path, release.
    void Drag(engine::Vec2 from, const std::vector<engine::Vec2>& path, int frames = 6);
    // Lifts a tray piece straight up by `rise`; after the lift its centre follows the pointer.
    void Lift(engine::Vec2 grip, float rise, engine::Vec2 target);
    // Moves a board piece gripped at `grip` so that its centre (now `centre`) ends at `target`.
    void Move(engine::Vec2 grip, engine::Vec2 centre, engine::Vec2 target);
    // A sideways drag of the tray from `from` to x = `toX`, the first `lead` pixels (signed)
    // only passing the drag threshold.
    void Swipe(engine::Vec2 from, float toX, float lead, int frames);

    int drags() const { return drags_; }
    // The button pressed last, not to be pressed twice.
    engine::Ref<engine::Button> tapped;

private:
    engine::ScriptedPointer& Begin();

    std::unique_ptr<engine::ScriptedPointer> pointer_;
    int quiet_ = 0;
    int drags_ = 0;
};

}  // namespace autoplay
