// The window's SDL events become input; this lives with the input rather than the display so
// the drawing side never depends on who consumes pointer and key events.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/core/Application.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/render/Display.h"

namespace engine {

bool Input::WaitForWindowEvent(double seconds) {
    const int ms = static_cast<int>(std::clamp(seconds, 0.0, 1.0) * 1000.0);
    if (!Display::active() || Display::headless() || !SDL_WasInit(SDL_INIT_VIDEO)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return false;
    }
    return SDL_WaitEventTimeout(nullptr, ms) == 1;
}

bool Input::PumpWindowEvents() {
    if (!Display::active()) return false;
    bool any = false;
    SDL_Event e;
    // The pointer as of the events read so far: a wheel turned right after a move in the same
    // frame scrolls where the pointer now is (the polled position follows only once processed).
    Vec2 pointer = mousePosition();
    while (SDL_PollEvent(&e)) {
        any = true;
        switch (e.type) {
            case SDL_QUIT: Application::Quit(0); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) Application::Quit(0);
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Display::OutputResized();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                Vec2 p = Display::WindowToScreen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                pointer = p;
                if (e.type == SDL_MOUSEBUTTONDOWN) PushPointerDown(p, button);
                else PushPointerUp(p, button);
                break;
            }
            case SDL_MOUSEMOTION:
                pointer = Display::WindowToScreen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                PushPointerMove(pointer);
                break;
            case SDL_MOUSEWHEEL: {
                // Notches, +y away from the player; a "natural scrolling" desktop reports flipped.
                const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                PushScroll(pointer, {e.wheel.preciseX * sign, e.wheel.preciseY * sign});
                break;
            }
            case SDL_TEXTINPUT: PushText(e.text.text); break;
            case SDL_KEYDOWN:
                switch (e.key.keysym.sym) {
                    // A held key repeats; back and full screen act once per press.
                    case SDLK_ESCAPE:
                        if (!e.key.repeat) PushKey(KeyCode::Escape);
                        break;
                    case SDLK_F11:
                        if (!e.key.repeat) Display::ToggleFullscreen();
                        break;
                    case SDLK_BACKSPACE: PushKey(KeyCode::Backspace); break;
                    case SDLK_DELETE: PushKey(KeyCode::Delete); break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER: PushKey(KeyCode::Return); break;
                    case SDLK_LEFT: PushKey(KeyCode::Left); break;
                    case SDLK_RIGHT: PushKey(KeyCode::Right); break;
                    case SDLK_HOME: PushKey(KeyCode::Home); break;
                    case SDLK_END: PushKey(KeyCode::End); break;
                    case SDLK_TAB: PushKey(KeyCode::Tab); break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    return any;
}

}  // namespace engine
