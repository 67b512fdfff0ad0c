#pragma once
// What the wallet, redeem and progress screens share: the facade's answers with safe defaults,
// the number forms they show, the pending cash-out mark, opening panels by path and listening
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
// "CashOutMoneyKey" holds an amount: a request is on its way.
bool RequestPending();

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
