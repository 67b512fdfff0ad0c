#pragma once
// Where the screens meet the cash and ads layer: the ad controller's rewarded video, the class of
// the event sent after a video watched to its reward, the cash facade's state and the player's id.
// Each default asks that layer; a test installs its own, which Engine::Shutdown removes again.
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
    // Asks the ad controller (PlayADs) on `ppk` for a rewarded video; onReward runs only once a
    // video was watched to its reward. No video ready, or no controller: the toast "No ads!".
    static void PlayRewarded(engine::GameObject* ppk, std::function<void()> onReward);

    // The class sent after a watched video; PPSDK::ADEventBase unless another is installed.
    static void InstallAdEventType(std::optional<std::type_index> type);
    static std::optional<std::type_index> AdEventType();

    // Whether the cash facade is open; the default asks the hub for KOV_OPEN.
    static void InstallCashOpen(std::function<bool()> source);
    static bool CashOpen();

    // The id shown to the player; the default derives it from the device's unique id.
    static void InstallUserId(std::function<std::string()> source);
    static std::string UserId();
    // Lower case, 'o' -> 'a', 'l' -> 'd'; 9 or more characters keep their first and last four.
    static std::string ShortUserId(const std::string& deviceId);

    // Back to every default (also done by Engine::Shutdown).
    static void Reset();
};
