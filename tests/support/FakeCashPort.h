#pragma once
// The one fake of the game's cash port. Install() puts it in for the current engine run (the
// engine's shutdown takes it out again); what a test leaves unset goes on to the port that was
// in place before (the facade's when the test registered it, else the closed one).
#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "game/ports/CashPort.h"

namespace testsupport {

class FakeCashPort final : public CashPort {
public:
    FakeCashPort() = default;
    ~FakeCashPort() override {
        if (&CashPort::Get() == this) CashPort::Install(nullptr);
    }

    void Install() {
        if (&CashPort::Get() != this) below_ = &CashPort::Get();
        CashPort::Install(this);
    }

    // Each is the fake's answer once set.
    std::optional<bool> open;
    std::function<void(engine::GameObject* ppk, std::function<void()> onReward)> rewarded;
    std::function<void(engine::GameObject* carrier, CellReward reward, std::function<void()> action)> cellReward;
    std::optional<std::optional<std::type_index>> adEventType;
    std::optional<std::string> userId;
    std::optional<std::optional<int>> nextPPCount;
    std::optional<std::optional<int>> woodRuleCount;
    // Every level passed on, in order (also passed to the port below).
    std::vector<int> levels;

    bool IsOpen() override { return open ? *open : Below().IsOpen(); }
    void PlayRewarded(engine::GameObject* ppk, std::function<void()> onReward) override {
        if (rewarded) {
            rewarded(ppk, std::move(onReward));
        } else {
            Below().PlayRewarded(ppk, std::move(onReward));
        }
    }
    void PlayCellReward(engine::GameObject* carrier, CellReward reward, std::function<void()> action) override {
        if (cellReward) {
            cellReward(carrier, reward, std::move(action));
        } else {
            Below().PlayCellReward(carrier, reward, std::move(action));
        }
    }
    std::optional<std::type_index> AdEventType() override { return adEventType ? *adEventType : Below().AdEventType(); }
    std::string UserId() override { return userId ? *userId : Below().UserId(); }
    void SetLevel(int level) override {
        levels.push_back(level);
        Below().SetLevel(level);
    }
    std::optional<int> NextPPCount() override { return nextPPCount ? *nextPPCount : Below().NextPPCount(); }
    std::optional<int> WoodRuleCount() override { return woodRuleCount ? *woodRuleCount : Below().WoodRuleCount(); }

private:
    CashPort& Below() { return below_ && below_ != this ? *below_ : closed_; }
    CashPort* below_ = nullptr;
    ClosedCashPort closed_;
};

}  // namespace testsupport
