#pragma once
// Where the screens meet the cash and ads layer, which sits beside them: the ad controller's
// rewarded video, the class of the event the ad layer sends after a video watched to its reward,
// the cash facade's state and the player's id. Each works without that layer; the layer (or a
// test) installs its own.
#include <functional>
#include <optional>
#include <string>
#include <typeindex>

namespace engine {
class GameObject;
}

class ScreenSeams {
public:
    using RewardedPlayer = std::function<void(engine::GameObject* ppk, std::function<void()> onReward)>;
    // Empty restores the default.
    static void InstallRewardedPlayer(RewardedPlayer player);
    // Asks the ad controller on `ppk` for a rewarded video; onReward runs only once a video was
    // watched to its reward. Without an ad layer no video is ever ready: the toast "No ads!".
    static void PlayRewarded(engine::GameObject* ppk, std::function<void()> onReward);

    // The class the ad layer sends after a watched video (its ADEventBase); none until installed.
    static void InstallAdEventType(std::optional<std::type_index> type);
    static std::optional<std::type_index> AdEventType();

    // Whether the cash facade is open; the default asks the redeem SDK for KOV_OPEN.
    static void InstallCashOpen(std::function<bool()> source);
    static bool CashOpen();

    // The id shown to the player; the default derives it from the device's unique id.
    static void InstallUserId(std::function<std::string()> source);
    static std::string UserId();
    // Lower case, 'o' -> 'a', 'l' -> 'd'; 9 or more characters keep their first and last four.
    static std::string ShortUserId(const std::string& deviceId);

    // Back to every default (tests).
    static void Reset();
};
