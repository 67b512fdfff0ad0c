#pragma once
// What the wallet, redeem and progress screens share: the facade's answers with safe defaults,
// the number forms they show, the cash-out as the SDK records it, opening panels by path and listening
// for a scene event for as long as a component lives.
#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "PPSDK/IKovPPAds.h"
#include "platform/net/Cents.h"
#include "framework/scenes/EventLoop.h"
#include "framework/panels/UIMonoBehaviour.h"

namespace cash_screens {

// The hub's facade, or null when none is installed.
PPSDK::IKovPPAds* Facade();
// The balance, as a cash-out of it is sent; 0 without a facade.
engine::Cents CashCents(const std::string& currency);
std::optional<PPSDK::KovItem> Item(const std::string& currency, int index);
std::optional<std::vector<PPSDK::KovItem>> Items(const std::string& currency);

// The cash-out target: "coin" store item 0. A missing item is a target not reached.
std::optional<PPSDK::KovItem> CashOutTarget();
bool TargetReached();
// A cash-out of `currency` as the screens show it, derived from the redeem SDK's records: on its
// way (no definite answer yet), under review (accepted, no verdict), approved, rejected, refused
// by the server at submission, or none.
struct CashOutState {
    enum class Phase { None, OnItsWay, InReview, Approved, Rejected, Refused };
    Phase phase = Phase::None;
    std::optional<engine::Cents> amount;  // what left (or leaves) the balance
    std::string submissionId, reviewId;
    std::string account;  // masked
    std::string reason;   // rejected: the operator's; refused: the server's message
    int64_t acceptedAt = 0, decidedAt = 0;  // Unix seconds
    engine::Cents returned, forfeited;
    bool seenOpen = false;  // the server said it is still open
    // The review panel stands in for a new cash-out while one is on its way or under review.
    bool Open() const { return phase == Phase::OnItsWay || phase == Phase::InReview; }
    // "$12.50"; "$" when the amount is not known.
    std::string AmountText() const;
};
CashOutState CashOut(const std::string& currency = "coin");
// The "coin" cash-out is on its way or under review (its verdict not in yet).
bool RequestPending();
// The calendar day of a Unix time on the player's clock ("2027-01-03").
std::string DateText(int64_t unixSeconds);

// A reward's value (a float) in the cents its booking adds; the screens show it that way.
engine::Cents RewardCents(float value);
// "Time left:{0:D2}h ..." of the seconds left (all zero at or below 0).
std::string CountdownText(int leftSeconds, const std::string& format);

// A count towards a target as the progress rows show it: a target at or below the count
// (a target of 0 included) shows as target/target with a full bar.
struct Progress {
    int shown = 0;
    int target = 0;
    float fill = 0;
    std::string Text() const;  // "{0}/{1}"
};
Progress ConditionProgress(int now, int target);

// A mail address or payout account for log lines: "alice@example.com" -> "a***@e***.com";
// anything that is not a mail keeps only its first character.
std::string MaskMail(const std::string& mail);

// Opens the panel template at `path` with a Block mask. A template that is not there is logged
// and, for a panel the player asked for, answered with a short toast; nothing else happens.
enum class Asked { Player, Automatic };
UIMonoBehaviour* OpenPanel(const std::string& path, const std::any& param = {}, Asked asked = Asked::Player);
// The same; `callback` runs when the panel closes, while `owner` lives.
UIMonoBehaviour* OpenPanel(engine::Owner owner, const std::string& path, const std::any& param,
                           UIMonoBehaviour::ClosedCallback callback, Asked asked = Asked::Player);
void Toast(const std::string& message);

// A handler of one event class on the scene that was current when Add ran, removed by Remove or
// at destruction (a scene that is gone took its handlers with it).
class SceneListener {
public:
    SceneListener() = default;
    SceneListener(const SceneListener&) = delete;
    SceneListener& operator=(const SceneListener&) = delete;
    ~SceneListener() { Remove(); }

    template <class E>
    void Add(const void* owner, std::function<void(E&)> handler) {
        Add(typeid(E), owner, [fn = std::move(handler)](Vorelle::BaseEvent& e) {
            if (auto* ev = dynamic_cast<E*>(&e); ev && fn) fn(*ev);
        });
    }
    void Remove();

private:
    void Add(std::type_index type, const void* owner, std::function<void(Vorelle::BaseEvent&)> fn);
    std::optional<std::type_index> type_;
    Vorelle::EventHandler handler_;
    Vorelle::IEventOperation* scene_ = nullptr;
};

}  // namespace cash_screens
