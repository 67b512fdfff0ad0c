/*
 * Keeps the player's privacy answer as five settings keys and rebuilds the choice from them on
 * each read, with no cached copy. Answer writes the keys, Current turns them back into a
 * PrivacyChoice, and NeedsAnswer judges that result. Whatever can't be read as an answer ends up
 * as unanswered with both switches off.
 */
#include "platform/core/Privacy.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

namespace engine {

namespace {

// These names are the stored format: renaming one orphans the value already saved under it.
constexpr const char* kAnswer = "privacy.answer";
constexpr const char* kAds = "privacy.ads";
constexpr const char* kAnalytics = "privacy.analytics";
constexpr const char* kVersion = "privacy.version";
constexpr const char* kTime = "privacy.time";

}  // namespace

const char* Privacy::AnswerName(PrivacyAnswer a) {
    switch (a) {
        case PrivacyAnswer::Accept: return "accept";
        case PrivacyAnswer::Reject: return "reject";
        case PrivacyAnswer::Choose: return "choose";
        case PrivacyAnswer::Unanswered: break;
    }
    return "unanswered";
}

bool Privacy::ParseAnswer(const std::string& text, PrivacyAnswer& out) {
    // Compares against AnswerName, so reading and writing share one spelling. The match is exact,
    // and out is left untouched when nothing matches.
    for (PrivacyAnswer a : {PrivacyAnswer::Unanswered, PrivacyAnswer::Accept, PrivacyAnswer::Reject,
                            PrivacyAnswer::Choose}) {
        if (text == AnswerName(a)) {
            out = a;
            return true;
        }
    }
    return false;
}

PrivacyChoice Privacy::Current() {
    PrivacyChoice c;
    const std::string stored = Settings::GetString(kAnswer);
    if (stored.empty()) return c;
    if (!ParseAnswer(stored, c.answer)) {
        // An unreadable answer counts as none: the player is asked again and nothing is sent.
        Log::Warning("privacy: stored answer \"" + stored + "\" is not known; asking again");
        return PrivacyChoice{};
    }
    c.version = Settings::GetInt(kVersion);
    // Saved as decimal text; text without leading digits reads as 0.
    c.time = std::strtoll(Settings::GetString(kTime).c_str(), nullptr, 10);
    // The stored switches count only for Choose. A stored reject gives false for both even if the
    // ads key holds 1.
    switch (c.answer) {
        case PrivacyAnswer::Accept: c.personalisedAds = c.analytics = true; break;
        case PrivacyAnswer::Choose:
            c.personalisedAds = Settings::GetInt(kAds) != 0;
            c.analytics = Settings::GetInt(kAnalytics) != 0;
            break;
        default: break;
    }
    return c;
}

void Privacy::Answer(PrivacyAnswer answer, bool personalisedAds, bool analytics) {
    if (answer == PrivacyAnswer::Unanswered) {
        Forget();
        return;
    }
    // Accept and Reject override the arguments: Answer(Reject, true, true) stores 0 for both
    // switches.
    if (answer != PrivacyAnswer::Choose) personalisedAds = analytics = answer == PrivacyAnswer::Accept;
    // Taken once, outside the lambda, so a second run of write stores the same time.
    const int64_t now = Clock::UnixSeconds();
    auto write = [&] {
        Settings::SetString(kAnswer, AnswerName(answer));
        Settings::SetInt(kAds, personalisedAds ? 1 : 0);
        Settings::SetInt(kAnalytics, analytics ? 1 : 0);
        Settings::SetInt(kVersion, kCurrentVersion);
        Settings::SetString(kTime, std::to_string(now));
        return true;
    };
    // A store that cannot commit refuses the transaction; the answer still holds for this run and
    // is saved when the store works again.
    if (!Settings::Transaction(write)) write();
    Log::Info(std::string("privacy: answer ") + AnswerName(answer) + " (ads " + (personalisedAds ? "on" : "off") +
              ", analytics " + (analytics ? "on" : "off") + ")");
}

void Privacy::Forget() {
    // Must list every key that Answer writes, or a forgotten answer leaves part of itself behind.
    for (const char* k : {kAnswer, kAds, kAnalytics, kVersion, kTime}) Settings::DeleteKey(k);
}

bool Privacy::NeedsAnswer() {
    PrivacyChoice c = Current();
    // With the current version at 1, a stored 1 passes and a stored 0 asks again; raising the
    // constant to 2 asks everyone who answered version 1.
    return c.answer == PrivacyAnswer::Unanswered || c.version < kCurrentVersion;
}

}  // namespace engine
