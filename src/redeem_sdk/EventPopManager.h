#pragma once
// One gate per configured reward event: a random rate, a count-down interval or a time cool-down.
// Gate counters live in memory only and change only for shown results.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "redeem_sdk/CanShowResult.h"
#include "redeem_sdk/CoinRule.h"
#include "redeem_sdk/KovConfig.h"

namespace KovNS {

class EventPopManager {
public:
    virtual ~EventPopManager() = default;
    virtual std::string GetEventName() const = 0;
    virtual CanShowResult CanShowAndCount(const std::string& currency, bool isFloat, const ValueLimit& limit) = 0;
};

class BaseEventPopManager : public EventPopManager {
public:
    PopRule popRule;
    std::unique_ptr<CoinRule> coinRule;

    explicit BaseEventPopManager(PopRule rule);

    virtual std::string ToString() const;
    std::string GetEventName() const override { return popRule.eventName; }
    CanShowResult CanShowAndCount(const std::string& currency, bool isFloat, const ValueLimit& limit) override;
    // A refusal reason, or none to pass.
    virtual std::optional<std::string> Judge() = 0;
    virtual void Count(const CanShowResult& result) = 0;
};

class EventWithRate : public BaseEventPopManager {
public:
    int rate = 0;  // percent
    explicit EventWithRate(PopRule rule);
    std::string ToString() const override;
    std::optional<std::string> Judge() override;
    void Count(const CanShowResult&) override {}
};

class EventWithInterval : public BaseEventPopManager {
public:
    int interval = 0;  // requests to skip after a shown one
    int coolDown = 0;
    explicit EventWithInterval(PopRule rule);
    std::string ToString() const override;
    std::optional<std::string> Judge() override;
    void Count(const CanShowResult& result) override;
};

class EventWithCoolDown : public BaseEventPopManager {
public:
    int64_t interval = 0;  // seconds
    int64_t lastTs = 0;    // Unix seconds of the last shown result
    explicit EventWithCoolDown(PopRule rule);
    std::string ToString() const override;
    std::optional<std::string> Judge() override;
    void Count(const CanShowResult& result) override;
};

}  // namespace KovNS
