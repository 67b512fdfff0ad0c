#pragma once
// What the game asks of the cash and ads layer above it: whether the cash facade is open, the ad
// controller's rewarded videos, the event sent after a watched video, the player's id and the
// level facts of the redeem rules. That layer installs its implementation once, from its register
// call; a test installs its own fake for one engine run (Engine::Shutdown removes it again).
// With nothing installed the game runs as with the cash layer closed and no ads.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <typeindex>

namespace engine {
class GameObject;
}

class CashPort {
public:
    // What a fixed cash cell of the board rewards.
    enum class CellReward { Amazon, PayPal };

    CashPort() = default;
    CashPort(const CashPort&) = delete;
    CashPort& operator=(const CashPort&) = delete;
    virtual ~CashPort() = default;

    // True while the cash facade's status is open.
    virtual bool IsOpen() = 0;
    // A rewarded video through the ad controller on `ppk`; `onReward` runs only once a video was
    // watched to its reward. No video ready, or no controller: the toast "No ads!".
    virtual void PlayRewarded(engine::GameObject* ppk, std::function<void()> onReward) = 0;
    // The reward of a fixed cash cell through the ad controller on `carrier`; `action` runs once the
    // reward flow is over (at once without a controller).
    virtual void PlayCellReward(engine::GameObject* carrier, CellReward reward, std::function<void()> action) = 0;
    // The event class raised after a video watched to its reward; none: nothing to listen for.
    virtual std::optional<std::type_index> AdEventType() = 0;
    // The id shown to the player.
    virtual std::string UserId() = 0;
    // The player's current level, for the redeem rules.
    virtual void SetLevel(int level) = 0;
    // Pictures to finish before the next cash prompt; none without such a rule.
    virtual std::optional<int> NextPPCount() = 0;
    // How many pop rules are for the wood reward; none while no configuration is loaded.
    virtual std::optional<int> WoodRuleCount() = 0;
    // The PayPal cash total in cents; none while the cash layer is closed.
    virtual std::optional<int64_t> CashCents() { return std::nullopt; }

    // The run's port, else the registered one, else the closed one.
    static CashPort& Get();
    // The cash layer's own, kept for the process (its register call); not owned, must outlive it.
    static void Register(CashPort* port);
    // For this engine run only (tests); not owned, must outlive the run. Null puts back the
    // registered one.
    static void Install(CashPort* port);

    // Lower case, 'o' -> 'a', 'l' -> 'd'; 9 or more characters keep their first and last four.
    static std::string ShortUserId(const std::string& deviceId);
};

// The port with the cash layer closed: no ads (the toast "No ads!", a cell's action at once), no
// level rules, the id from the device. A fake may derive from it and override what it needs.
class ClosedCashPort : public CashPort {
public:
    bool IsOpen() override { return false; }
    void PlayRewarded(engine::GameObject* ppk, std::function<void()> onReward) override;
    void PlayCellReward(engine::GameObject* carrier, CellReward reward, std::function<void()> action) override;
    std::optional<std::type_index> AdEventType() override { return std::nullopt; }
    std::string UserId() override;
    void SetLevel(int) override {}
    std::optional<int> NextPPCount() override { return std::nullopt; }
    std::optional<int> WoodRuleCount() override { return std::nullopt; }
};
