#pragma once
// The input queue. The window feeds it from SDL's event queue (SDL_PushEvent does not update
// SDL's polled mouse state, so everything goes through events); scripted pointers and tests feed
// it directly. The event system drains it once per frame in the input phase, in order, and the
// polled state below follows what it has processed.
//
// Positions are screen pixels with the origin at the bottom-left (y up). One pointer: while a
// button is held, presses of other buttons are ignored.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

enum class KeyCode { None, Backspace, Delete, Return, Escape, Left, Right, Home, End, Tab };

struct InputEvent {
    enum Kind { PointerDown, PointerUp, PointerMove, Scroll, Text, Key } kind = PointerMove;
    Vec2 position;
    int button = 0;
    Vec2 scrollDelta;
    std::string text;
    KeyCode key = KeyCode::None;
};

class Input {
public:
    static void Push(InputEvent e);
    static void PushPointerDown(Vec2 screen, int button = 0);
    static void PushPointerMove(Vec2 screen);
    static void PushPointerUp(Vec2 screen, int button = 0);
    static void PushScroll(Vec2 screen, Vec2 delta);
    static void PushText(const std::string& utf8);
    static void PushKey(KeyCode key);

    // The back button (Escape in the window, the phone's back key). The event system hands a
    // queued KeyCode::Escape to the back handler, which does what the screen on show means by
    // "back"; without a handler back quits. A layer installs its handler once per process (its
    // owner is the program); an empty one removes it.
    using BackHandler = std::function<void()>;
    static void SetBackHandler(BackHandler handler);
    static bool hasBackHandler();
    // Event-system use: one press of back.
    static void PressBack();

    // Polled state (as processed by the event system this frame).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);  // pressed during this frame
    static bool GetMouseButtonUp(int button);    // released during this frame
    static Vec2 mousePosition();
    static bool multiTouchEnabled() { return false; }

    // Event-system use.
    static std::vector<InputEvent> TakeQueued();
    static bool HasQueued();
    static void BeginFrame();
    // Input-hook use: moves the display's window events into the queue (nothing without a display).
    // True when it read any window event (input, a resize, the window shown again...).
    static bool PumpWindowEvents();
    // The idle frame loop's wait: at most `seconds`, true as soon as a window event is waiting
    // (left in the queue for the next pump). Without a window it sleeps.
    static bool WaitForWindowEvent(double seconds);
    static void NoteDown(int button, Vec2 p);
    static void NoteUp(int button, Vec2 p);
    static void NoteMove(Vec2 p);
    static void Reset();
};

}  // namespace engine
