#pragma once
// Base of every panel. A panel is created by the UIManager (mask, Init(param), closed callback),
// closes itself with Close(), which destroys it and its mask and hands Result to the callback.
#include <any>
#include <functional>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class UIMonoBehaviour : public engine::Component {
public:
    using ClosedCallback = std::function<void(const std::any& result)>;

    engine::Ref<engine::GameObject> mask;  // null without a mask
    bool m_running = true;
    std::any Result;  // empty unless the panel sets it
    // Set by the panel manager from the owner and callback it is given.
    ClosedCallback m_closedCallback;

    // Panel classes read their input here; they call the base first.
    virtual void Init(const std::any& param);
    // With clickDisappear a click on the mask closes the panel.
    void InitMask(engine::GameObject* maskObject, bool clickDisappear);
    void SetMaskColor(engine::Color color);

    // Not running, out of the panel list, destroyed with its mask, then callback(Result). Only
    // the first call does anything: a closed panel never reports twice.
    virtual void Close();
    bool IsRunning() const { return m_running; }
    // A task on the current scene that ends in the first frame the panel is no longer running
    // (or is gone). Wait on its handle to continue after the panel closed.
    engine::CoroutineHandle WaitClose();

    void OnClick_Mask();

    // The back button while this panel is on top. By default what a player's tap could do: a mask
    // that closes on a click closes the panel, else its close button (an active, interactable
    // Button on an object named "Close" or "CloseBtn") is pressed; a panel with neither stays.
    // True when the press did something.
    virtual bool OnBack();

private:
    bool maskClosesOnClick_ = false;
    // Ended by Close() itself, so a waiter goes on in the very next frame.
    std::vector<engine::CoroutineHandle> waitCloseTasks_;
};
