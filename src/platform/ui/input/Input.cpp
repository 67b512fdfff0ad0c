#include "platform/ui/input/Input.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/ui/input/detail/InputPhase.h"

namespace engine {

namespace {
struct InputState {
    std::vector<InputEvent> queue;
    bool held[3] = {false, false, false};
    bool down[3] = {false, false, false};
    bool up[3] = {false, false, false};
    Vec2 position;
};
InputState& TheInput() {
    static InputState s;
    return s;
}
bool ValidButton(int b) { return b >= 0 && b < 3; }
Input::BackHandler& TheBackHandler() {
    static Input::BackHandler h;
    return h;
}
}  // namespace

void Input::SetBackHandler(BackHandler handler) { TheBackHandler() = std::move(handler); }
bool Input::hasBackHandler() { return static_cast<bool>(TheBackHandler()); }

void Input::PressBack() {
    // A copy: the handler may install another one while it runs.
    BackHandler h = TheBackHandler();
    if (!h) {
        Application::Quit(0);
        return;
    }
    Guard("back button handler", h);
}

// Installing the hook here means that the first event queued also arranges for the queue to be
// drained.
void Input::Push(InputEvent e) {
    detail::EnsureInputPhase();
    TheInput().queue.push_back(std::move(e));
}
void Input::PushPointerDown(Vec2 p, int button) {
    InputEvent e;
    e.kind = InputEvent::PointerDown;
    e.position = p;
    e.button = button;
    Push(std::move(e));
}
void Input::PushPointerMove(Vec2 p) {
    InputEvent e;
    e.kind = InputEvent::PointerMove;
    e.position = p;
    Push(std::move(e));
}
void Input::PushPointerUp(Vec2 p, int button) {
    InputEvent e;
    e.kind = InputEvent::PointerUp;
    e.position = p;
    e.button = button;
    Push(std::move(e));
}
void Input::PushScroll(Vec2 p, Vec2 delta) {
    InputEvent e;
    e.kind = InputEvent::Scroll;
    e.position = p;
    e.scrollDelta = delta;
    Push(std::move(e));
}
void Input::PushText(const std::string& utf8) {
    InputEvent e;
    e.kind = InputEvent::Text;
    e.text = utf8;
    Push(std::move(e));
}
void Input::PushKey(KeyCode key) {
    InputEvent e;
    e.kind = InputEvent::Key;
    e.key = key;
    Push(std::move(e));
}

bool Input::GetMouseButton(int b) { return ValidButton(b) && TheInput().held[b]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && TheInput().down[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && TheInput().up[b]; }
Vec2 Input::mousePosition() { return TheInput().position; }

// Swapping leaves an empty queue behind, so events pushed while the batch is being handled wait
// for the next call instead of growing the vector being walked.
std::vector<InputEvent> Input::TakeQueued() {
    std::vector<InputEvent> out;
    out.swap(TheInput().queue);
    return out;
}

bool Input::HasQueued() { return !TheInput().queue.empty(); }

// Clears only the one-frame edges; held and position carry over.
void Input::BeginFrame() {
    for (int i = 0; i < 3; ++i) TheInput().down[i] = TheInput().up[i] = false;
}
// The position is stored even for a button outside 0 to 2, which is otherwise ignored.
void Input::NoteDown(int b, Vec2 p) {
    TheInput().position = p;
    if (!ValidButton(b)) return;
    TheInput().held[b] = true;
    TheInput().down[b] = true;
}
// The down flag is left alone, so a press and release within one frame report both edges, with
// held false.
void Input::NoteUp(int b, Vec2 p) {
    TheInput().position = p;
    if (!ValidButton(b)) return;
    TheInput().held[b] = false;
    TheInput().up[b] = true;
}
void Input::NoteMove(Vec2 p) { TheInput().position = p; }
// The back handler lives in its own static and survives this.
void Input::Reset() { TheInput() = InputState{}; }

}  // namespace engine
