/*
 * Plays a scheduled list of pointer steps as input events. Press, MoveTo, Release and Wait only
 * append to the deque in State; TickAll takes one step per pointer each frame, and Emit sends it
 * through SDL or the input queue. A process-wide list of weak references lets TickAll find the
 * pointers without owning them. Two positions are kept because scheduling runs ahead of playback.
 */
#include "platform/ui/input/ScriptedPointer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/ui/render/Display.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/render/RectTransformUtility.h"
#include "platform/ui/input/detail/InputPhase.h"

namespace engine {

struct ScriptedPointer::State {
    struct Step {
        enum Kind { Down, Move, Up, Idle } kind;
        Vec2 to;
        int button = 0;
    };
    std::deque<Step> steps;
    Vec2 position;  // where the script has put the pointer so far (as scheduled)
    Vec2 emitted;   // where the last emitted event was
    int button = 0;
    // Follows the steps as they are played, not as they are scheduled, so a motion event carries
    // the button mask only between the down and the up.
    bool pressed = false;
};

namespace {
std::vector<std::weak_ptr<ScriptedPointer::State>>& Live() {
    static std::vector<std::weak_ptr<ScriptedPointer::State>> v;
    return v;
}

void Emit(ScriptedPointer::State& s, const ScriptedPointer::State::Step& st) {
    using Step = ScriptedPointer::State::Step;
    if (st.kind == Step::Idle) return;
    s.emitted = st.to;
    if (ScriptedPointer::viaSdl()) {
        Vec2 w = Display::ScreenToWindow(st.to);
        SDL_Event e{};
        // SDL mouse events hold whole window pixels, so this route rounds; the input queue gets
        // the exact position.
        int x = static_cast<int>(std::lround(w.x)), y = static_cast<int>(std::lround(w.y));
        // PumpWindowEvents maps these back, so button 0, 1 or 2 comes out with the number it went
        // in with.
        Uint8 b = st.button == 0 ? SDL_BUTTON_LEFT : st.button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
        if (st.kind == Step::Move) {
            e.type = SDL_MOUSEMOTION;
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = s.pressed ? static_cast<Uint32>(SDL_BUTTON(b)) : 0u;  // b is 1..3
        } else {
            e.type = st.kind == Step::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = b;
            e.button.state = st.kind == Step::Down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        if (SDL_PushEvent(&e) < 0) Log::Error(std::string("ScriptedPointer: SDL_PushEvent failed: ") + SDL_GetError());
        return;
    }
    if (st.kind == Step::Down) Input::PushPointerDown(st.to, st.button);
    else if (st.kind == Step::Up) Input::PushPointerUp(st.to, st.button);
    else Input::PushPointerMove(st.to);
}
}  // namespace

ScriptedPointer::ScriptedPointer() : state_(std::make_shared<State>()) {
    detail::EnsureInputPhase();
    Live().push_back(state_);
}

ScriptedPointer::~ScriptedPointer() {
    auto& v = Live();
    // state_ is still alive at this point, so its own weak reference has not expired and must be
    // matched by pointer.
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& w) { return w.expired() || w.lock() == state_; }), v.end());
}

ScriptedPointer& ScriptedPointer::Press(Vec2 p, int button) {
    state_->steps.push_back({State::Step::Down, p, button});
    state_->position = p;
    state_->button = button;
    return *this;
}

// Interpolates from the scheduled position, so chained moves join up before anything has played.
// From x = 0 to 30 in 3 frames gives 10, 20 and 30; a count below 1 acts as 1, so the target is
// still reached.
ScriptedPointer& ScriptedPointer::MoveTo(Vec2 p, int frames) {
    frames = std::max(1, frames);
    Vec2 from = state_->position;
    for (int i = 1; i <= frames; ++i)
        state_->steps.push_back({State::Step::Move, Vec2::Lerp(from, p, static_cast<float>(i) / static_cast<float>(frames)), state_->button});
    state_->position = p;
    return *this;
}

ScriptedPointer& ScriptedPointer::Path(const std::vector<Vec2>& points, int framesPerSegment) {
    for (Vec2 p : points) MoveTo(p, framesPerSegment);
    return *this;
}

ScriptedPointer& ScriptedPointer::Release() {
    state_->steps.push_back({State::Step::Up, state_->position, state_->button});
    return *this;
}

ScriptedPointer& ScriptedPointer::Wait(int frames) {
    for (int i = 0; i < frames; ++i) state_->steps.push_back({State::Step::Idle, state_->position, state_->button});
    return *this;
}

// Turns true once the last step has been taken, so a trailing Wait delays it.
bool ScriptedPointer::done() const { return state_->steps.empty(); }
// Where the last event was sent, not where the script will end.
Vec2 ScriptedPointer::position() const { return state_->emitted; }
bool ScriptedPointer::viaSdl() { return Display::active(); }

Vec2 ScriptedPointer::ScreenPointOf(const GameObject* go) {
    if (!go) return {};
    const Transform& t = go->transform();
    Vec3 w = t.TransformPoint(Vec3(t.rect().center()));
    return RectTransformUtility::WorldToScreenPoint(nullptr, w);
}

void ScriptedPointer::TickAll() {
    auto& v = Live();
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& w) { return w.expired(); }), v.end());
    // The copy keeps this loop valid if the list of live pointers changes meanwhile, and lock()
    // keeps the State alive while its step is sent.
    auto copy = v;
    for (auto& w : copy) {
        auto s = w.lock();
        if (!s || s->steps.empty()) continue;
        State::Step st = s->steps.front();
        s->steps.pop_front();
        if (st.kind == State::Step::Down) s->pressed = true;
        Emit(*s, st);
        if (st.kind == State::Step::Up) s->pressed = false;
    }
}

}  // namespace engine
