#pragma once
// The player's privacy choice, kept in the settings store. Every request builder asks here before
// it adds an identifier: until the player accepted (or chose the switch that covers it), nothing
// that follows the player across apps or runs leaves the phone.
#include <cstdint>
#include <string>

namespace engine {

enum class PrivacyAnswer { Unanswered, Accept, Reject, Choose };

struct PrivacyChoice {
    PrivacyAnswer answer = PrivacyAnswer::Unanswered;
    bool personalisedAds = false;  // advertising and platform ids, personalised ads
    bool analytics = false;        // identifiers on the analytics records
    int version = 0;               // the text version the player answered
    int64_t time = 0;              // unix seconds of the answer
};

class Privacy {
public:
    // The version of the privacy text shown now; an answer to an older one asks again.
    static constexpr int kCurrentVersion = 1;

    static PrivacyChoice Current();
    // Stores the answer with the current version and time. For Accept and Reject the switches
    // follow the answer; for Choose they are the player's.
    static void Answer(PrivacyAnswer answer, bool personalisedAds = false, bool analytics = false);
    static void Forget();  // back to unanswered (tests, a data wipe)

    // True when the player has to be asked (no answer, or one to an older text).
    static bool NeedsAnswer();
    static bool PersonalisedAds() { return Current().personalisedAds; }
    static bool AnalyticsIds() { return Current().analytics; }

    static const char* AnswerName(PrivacyAnswer answer);  // "unanswered", "accept", "reject", "choose"
    static bool ParseAnswer(const std::string& text, PrivacyAnswer& out);
};

}  // namespace engine
