/*
 * Turns each request for a tap, drag, lift, move or swipe into a script that engine::gestures
 * writes onto a fresh ScriptedPointer held by Hand. Begin() replaces a pointer still held and
 * zeroes the quiet count, so callers ask Ready() first. Drag, Lift and Move add to the drag count;
 * taps and Swipe do not.
 */
#include "app/AutoplayGestures.h"

#include "platform/core/Log.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/input/Gestures.h"

namespace autoplay {

namespace {
// Every gesture rests a frame before its release and two after it.
constexpr engine::gestures::Style Style(int frames) { return {frames, 1, 2}; }
}  // namespace

bool Usable(engine::Button* b) {
    return b && !b->destroyed() && b->gameObject()->activeInHierarchy() && b->IsInteractable();
}

// Counts calls, not frames, so it is meant to be asked once a frame. The call that finds the
// pointer done counts as the first quiet one, and the eighth returns true.
bool Hand::Ready() {
    if (pointer_ && !pointer_->done()) return false;
    pointer_.reset();
    return ++quiet_ >= kSettleFrames;
}

engine::ScriptedPointer& Hand::Begin() {
    pointer_ = std::make_unique<engine::ScriptedPointer>();
    quiet_ = 0;
    return *pointer_;
}

void Hand::Tap(engine::Button* button, const std::string& what) {
    engine::Log::Info("autoplay: press " + what);
    tapped = button;
    engine::gestures::Tap(Begin(), engine::ScriptedPointer::ScreenPointOf(button->gameObject()), 2);
}

void Hand::TapAt(engine::Vec2 at) { engine::gestures::Tap(Begin(), at, 2); }

void Hand::Drag(engine::Vec2 from, const std::vector<engine::Vec2>& path, int frames) {
    engine::gestures::Drag(Begin(), from, path, Style(frames));
    ++drags_;
}

void Hand::Lift(engine::Vec2 grip, float rise, engine::Vec2 target) {
    engine::gestures::Lift(Begin(), grip, rise, target, Style(6));
    ++drags_;
}

void Hand::Move(engine::Vec2 grip, engine::Vec2 centre, engine::Vec2 target) {
    engine::gestures::MoveCentre(Begin(), grip, centre, target, Style(8));
    ++drags_;
}

void Hand::Swipe(engine::Vec2 from, float toX, float lead, int frames) {
    engine::gestures::Swipe(Begin(), from, toX, lead, frames, {frames, 1, 2});
}

}  // namespace autoplay
