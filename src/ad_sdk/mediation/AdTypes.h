/*
 * Defines the enumerations for banner position, load state and ad kind, and gives two of them
 * fixed text names.
 */
#pragma once
// Small enumerations of the ad SDK.
#include <string>

namespace LumenSDKNS {

enum class BannerPos : int { TOP = 0, BOTTOM = 1 };

enum class LoadingStatus : int { LOADING = 0, SUCCESS = 1, FAILED = 2, UNKNOW = 3 };

// Numbered in the same order as LumenSDKAdType but a separate type, so going from one to the other
// takes an explicit conversion.
enum class Adtype : int { REWARD = 0, INTER = 1, BANNER = 2 };

// Analytics ad type; its names are written as text.
enum class LumenSDKAdType : int { reward = 0, interstitial = 1, banner = 2 };

inline const char* LoadingStatusName(LoadingStatus s) {
    switch (s) {
        case LoadingStatus::LOADING: return "LOADING";
        case LoadingStatus::SUCCESS: return "SUCCESS";
        case LoadingStatus::FAILED: return "FAILED";
        case LoadingStatus::UNKNOW: return "UNKNOW";
    }
    // Reached only by a value outside the enumerators, such as a cast 7, so the result is not
    // null.
    return "UNKNOW";
}

inline const char* LumenSDKAdTypeName(LumenSDKAdType t) {
    switch (t) {
        case LumenSDKAdType::reward: return "reward";
        case LumenSDKAdType::interstitial: return "interstitial";
        case LumenSDKAdType::banner: return "banner";
    }
    // An out-of-range value is named "reward", not marked as unknown.
    return "reward";
}

}  // namespace LumenSDKNS
