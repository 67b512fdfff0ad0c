/*
 * Decides whether a reward event may be shown and how much it carries. CanShowAndCount is the
 * shared path: the subclass's Judge may refuse, then the coin rule supplies an amount from the
 * band, and finally Count lets the subclass update its state from the result. Judge and Count work
 * as a pair, so calling Judge alone leaves the interval and cool-down state untouched.
 */
#include "redeem_sdk/EventPopManager.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/net/NumberText.h"
#include "redeem_sdk/ConfigParser.h"
#include "redeem_sdk/KovBase.h"
#include "redeem_sdk/KovRandom.h"

namespace KovNS {

namespace {
// Unreadable text becomes 0, which for EventWithInterval means no request is held back.
int ParamOf(const PopRule& rule) { return engine::ParseIntText(rule.param).value_or(0); }
}  // namespace

// popRule is declared before coinRule and so is initialised first; ParseCoinRule then reads the
// member, not the moved-from argument.
BaseEventPopManager::BaseEventPopManager(PopRule rule)
    : popRule(std::move(rule)), coinRule(ConfigParser::ParseCoinRule(popRule)) {}

std::string BaseEventPopManager::ToString() const {
    return "event=" + popRule.eventName + ", rule=" + popRule.name + ", pick=" + PickConditionName(popRule.pickCondition) +
           ", param=" + popRule.param + ", coin=" + (popRule.coinRuleName.empty() ? "rand_coin" : popRule.coinRuleName);
}

CanShowResult BaseEventPopManager::CanShowAndCount(const std::string& currency, bool isFloat, const ValueLimit& limit) {
    CanShowResult result;
    if (auto reason = Judge()) {
        result = CanShowResult::Fail(*reason);
    } else {
        CoinRuleType type = coinRule->GetCoinRuleType();
        float amount = coinRule->GetValue(limit);
        if (amount > 0) {
            // Under doubleRule the result carries half the amount: a drawn 8 is reported as 4.
            if (popRule.pickCondition == PickCondition::doubleRule)
                result = CanShowResult::Success(currency, isFloat, PickCondition::doubleRule, type, amount * 0.5f);
            else
                result = CanShowResult::Success(currency, isFloat, popRule.pickCondition, type, amount);
        } else {
            result = CanShowResult::Fail("block by value " + KovBase::FloatToStirng(amount));
        }
    }
    // Runs for refusals too, because EventWithInterval counts down on refused requests.
    Count(result);
    return result;
}

EventWithRate::EventWithRate(PopRule rule) : BaseEventPopManager(std::move(rule)), rate(ParamOf(popRule)) {}

std::string EventWithRate::ToString() const { return "EventWithRate{" + BaseEventPopManager::ToString() + "}"; }

std::optional<std::string> EventWithRate::Judge() {
    int r = KovRandom::RangeInt(0, 100);
    if (r < rate) return std::nullopt;
    return "block by rate " + std::to_string(r) + " " + std::to_string(rate);
}

EventWithInterval::EventWithInterval(PopRule rule) : BaseEventPopManager(std::move(rule)), interval(ParamOf(popRule)) {}

std::string EventWithInterval::ToString() const {
    return "EventWithInterval{" + BaseEventPopManager::ToString() + ", coolDown=" + std::to_string(coolDown) + "}";
}

std::optional<std::string> EventWithInterval::Judge() {
    if (coolDown == 0) return std::nullopt;
    return "block by interval " + std::to_string(coolDown);
}

void EventWithInterval::Count(const CanShowResult& result) {
    // With interval 2, a shown result sets coolDown to 2; the next two requests are refused while
    // it drops to 1 and 0, and the third can pass.
    if (result.canShow) coolDown = interval;
    else coolDown = std::max(coolDown - 1, 0);
}

EventWithCoolDown::EventWithCoolDown(PopRule rule) : BaseEventPopManager(std::move(rule)), interval(ParamOf(popRule)) {}

std::string EventWithCoolDown::ToString() const {
    return "EventWithCoolDown{" + BaseEventPopManager::ToString() + ", lastTs=" + std::to_string(lastTs) + "}";
}

std::optional<std::string> EventWithCoolDown::Judge() {
    int64_t now = engine::Clock::UnixSeconds();
    // The comparison is strict: with lastTs 1000 and interval 60, a request at 1060 is refused and
    // one at 1061 passes. The sum is computed in 64 bits.
    if (lastTs + interval < now) return std::nullopt;
    return "block by time " + std::to_string(lastTs) + " " + std::to_string(interval) + " " + std::to_string(now);
}

void EventWithCoolDown::Count(const CanShowResult& result) {
    if (result.canShow) lastTs = engine::Clock::UnixSeconds();
}

}  // namespace KovNS
