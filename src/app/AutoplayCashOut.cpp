/*
 * Plays the cash-out panels one small step per call: each call finds out which panel it was given,
 * makes at most one gesture or keyboard input or notes a wait, and returns. Progress lives in the
 * panels' own state and in the remembered panel references, so the caller must keep calling while
 * a panel is up. Waits for a server answer are capped on the wall clock, while the reading pause
 * is counted in frames.
 */
#include "app/AutoplayCashOut.h"

#include "PPSDK/PPSDKHub.h"
#include "cash_screens/cashout/CashOutFlow.h"
#include "cash_screens/cashout/CashOut_P.h"
#include "cash_screens/cashout/CashSuccess_P.h"
#include "cash_screens/cashout/Cash_P.h"
#include "cash_screens/cashout/Mail_P.h"
#include "cash_screens/cashout/ReviewPro_P.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/net/Http.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/input/ScriptedPointer.h"

namespace autoplay {
namespace {

// One step of filling `field` with `text` through the pointer and the keyboard; true once it
// holds the text.
bool Fill(Hand& hand, engine::InputField* field, const std::string& text, const char* what) {
    // A missing field counts as filled, so the caller moves on to its next step.
    if (!field) return true;
    if (field->text() == text) return true;
    if (!field->isFocused()) {
        engine::Log::Info(std::string("autoplay: press the ") + what + " field");
        hand.TapAt(engine::ScriptedPointer::ScreenPointOf(field->gameObject()));
        return false;
    }
    const std::string& now = field->text();
    // What is typed so far must be a prefix of the text; then only the rest is pushed. With
    // "autox" in the field, one Backspace per call goes out until "auto" is left, then the
    // remainder is typed. A field longer than the text also fails the comparison and is shortened.
    if (text.compare(0, now.size(), now) == 0) {
        engine::Log::Info(std::string("autoplay: type the ") + what);
        engine::Input::PushText(text.substr(now.size()));
    } else {
        engine::Input::PushKey(engine::KeyCode::Backspace);
    }
    return false;
}

}  // namespace

// The casts also fail for a null panel, which gives false. A recognised panel gives true even when
// its button can't be pressed yet.
bool CashOutPlayer::Panel(UIMonoBehaviour* panel) {
    if (auto* mail = dynamic_cast<Mail_P*>(panel)) {
        if (!Fill(hand_, mail->mailInput.get(), kMail, "mail")) return true;
        if (!Fill(hand_, mail->confirmInput.get(), kMail, "mail again")) return true;
        // The check against the last tapped button keeps later calls from pressing it again while
        // the panel is still up.
        if (Usable(mail->okBtn.get()) && hand_.tapped.get() != mail->okBtn.get()) hand_.Tap(mail->okBtn.get(), "bind the mail");
        else run_.Wait("the mail panel");
        return true;
    }
    if (auto* cashOut = dynamic_cast<CashOut_P*>(panel)) {
        const auto now = std::chrono::steady_clock::now();
        if (seen_.get() != cashOut) {
            seen_ = cashOut;
            seenAt_ = now;
        }
        if (cashOut->submitting()) {
            // Refreshed on each call while submitting, so kAnswerWait runs from the last call that
            // saw the request out.
            answeredAt_ = std::chrono::steady_clock::now();
            run_.WaitRealTime("the cash-out answer");
        } else if (cashOut->mailText && cashOut->mailText->text.empty()) {
            // This press leaves submittedFrom_ alone, so the same panel can still submit once an
            // address is bound.
            if (Usable(cashOut->cashoutBtn.get())) hand_.Tap(cashOut->cashoutBtn.get(), "cash out (no mail bound yet)");
        } else if (submittedFrom_.get() != cashOut && !PPSDK::PPSDKHub::CashOpen() &&
                   (PPSDK::PPSDKHub::Instance().IsStarting() ||
                    engine::Http::InFlight() > 0) &&
                   now - seenAt_ < kLayerWait) {
            // The cash layer opens on the configuration's answer: real seconds, not frames.
            run_.WaitRealTime("the cash layer to open");
        } else if (submittedFrom_.get() != cashOut) {
            submittedFrom_ = cashOut;
            if (Usable(cashOut->cashoutBtn.get())) hand_.Tap(cashOut->cashoutBtn.get(), "cash out");
        } else if (!cashout::PendingAmount().empty() &&
                   (now - answeredAt_ < kAnswerWait || engine::Http::InFlight() > 0)) {
            // Accepted or on its way: the panel makes way for the review by itself, once the
            // time server said when the review started (real seconds, which frames would outrun).
            run_.WaitRealTime("the review panel");
        } else if (Usable(cashOut->closeBtn.get())) {
            hand_.Tap(cashOut->closeBtn.get(), "close the cash-out panel");
        }
        return true;
    }
    if (auto* review = dynamic_cast<ReviewPro_P*>(panel)) {
        const std::string text = review->progressText ? review->progressText->text : std::string();
        if (reading_.get() != review) {
            reading_ = review;
            openedAt_ = std::chrono::steady_clock::now();
            // Zero means reading has not begun; the frame limit is set further down.
            readUntil_ = 0;
            said_.clear();
            // Opened this frame, it starts (and asks the time server) in the next one.
            run_.Wait("the review panel");
            return true;
        }
        // Read from the moment it shows something (the review start comes from the time server,
        // in real seconds).
        if (readUntil_ == 0) {
            if (text.empty() && engine::Http::InFlight() > 0 &&
                std::chrono::steady_clock::now() - openedAt_ < kAnswerWait) {
                run_.WaitRealTime("the review panel");
                return true;
            }
            // Begun at frame 1000, reading holds through frame 1179 and the panel is closed from
            // 1180 on. The first text is kept so the log can show how it changed.
            readUntil_ = engine::Time::frameCount() + kReadFrames;
            said_ = text;
        }
        if (engine::Time::frameCount() < readUntil_) {
            run_.Wait("the review panel");
            return true;
        }
        engine::Log::Info("autoplay: the review panel went from \"" + said_ + "\" to \"" + text + "\" for " +
                          (review->MoneyUnitText ? review->MoneyUnitText->text : std::string()));
        if (Usable(review->closeBtn.get())) hand_.Tap(review->closeBtn.get(), "close the review panel");
        return true;
    }
    if (auto* done = dynamic_cast<CashSuccess_P*>(panel)) {
        if (Usable(done->okBtn.get())) hand_.Tap(done->okBtn.get(), "ok on the cash-out success");
        return true;
    }
    if (auto* conditions = dynamic_cast<Cash_P*>(panel)) {
        if (Usable(conditions->closeBtn.get())) hand_.Tap(conditions->closeBtn.get(), "close the withdraw conditions");
        return true;
    }
    return false;
}

}  // namespace autoplay
