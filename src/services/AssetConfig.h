#pragma once
// Bundle paths of the application package.
struct AssetConfig {
    static constexpr const char* AudioBundle = "AssetBundles/audio";
    static constexpr const char* Config = "AssetBundles/config";
};
// Second spelling kept for callers that use it.
struct AssetCofig {
    static constexpr const char* AudioBundle = AssetConfig::AudioBundle;
    static constexpr const char* Config = AssetConfig::Config;
};
