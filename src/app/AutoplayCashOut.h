#pragma once
// The autoplay's cash-out: on the cash-out panel it binds a mail address when none is bound and
// submits the balance once; it types the address twice into the mail panel, reads the review
// panel (its text goes to the log) and closes the panels of the cash-out flow. It answers these
// panels in any scene, so the prompt that opens the cash-out may come from anywhere.
#include <chrono>
#include <cstdint>
#include <string>

#include "app/AutoplayGestures.h"
#include "app/AutoplayRun.h"
#include "platform/core/Object.h"

class UIMonoBehaviour;

namespace autoplay {

class CashOutPlayer {
public:
    static constexpr const char* kMail = "autoplay.player@example.com";
    static constexpr int64_t kReadFrames = 180;
    // How long, on the wall clock, an answered cash-out panel waits for the review to replace it,
    // and an empty review panel for the time server's answer (the review's start).
    static constexpr std::chrono::seconds kAnswerWait{20};
    // How long, on the wall clock, a cash-out panel shown while the cash layer's configuration
    // is still out waits for it before its button is pressed anyway.
    static constexpr std::chrono::seconds kLayerWait{60};

    CashOutPlayer(Run& run, Hand& hand) : run_(run), hand_(hand) {}

    // True when `panel` belongs to the cash-out flow (it was handled or is waited on).
    bool Panel(UIMonoBehaviour* panel);
    void Forget() {
        submittedFrom_ = nullptr;
        seen_ = nullptr;
        reading_ = nullptr;
    }

private:
    Run& run_;
    Hand& hand_;
    engine::Ref<UIMonoBehaviour> submittedFrom_;  // the cash-out panel whose request went out
    engine::Ref<UIMonoBehaviour> seen_;           // the cash-out panel shown since seenAt_
    std::chrono::steady_clock::time_point seenAt_{};
    engine::Ref<UIMonoBehaviour> reading_;        // the review panel being read
    int64_t readUntil_ = 0;
    std::chrono::steady_clock::time_point openedAt_{};  // when the review panel being read opened
    std::chrono::steady_clock::time_point answeredAt_{};  // when the panel's request was last in flight
    std::string said_;                            // the review text logged last
};

}  // namespace autoplay
