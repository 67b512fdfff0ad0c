#pragma once
// The vibration switch (kept in the settings store) and the vibration call made when a piece is
// placed right. Only a stored "visratorIsOnKey" of exactly 1 counts as on.
#include <cstdint>

class Visrator {
public:
    static constexpr const char* firstLaunchKey = "VisratorFirstLauch";
    static constexpr const char* visratorIsOnKey = "visratorIsOnKey";
    // Length of the platform's default vibration.
    static constexpr int kDefaultMilliseconds = 100;

    // Created on first use; reads (or, on first launch, writes) the stored switch.
    static Visrator& Instance();

    bool IsOn() const { return Visrator_IsOn; }
    void SetIsOn(bool on);
    // Vibrates once with the platform's default vibration, when on.
    void PlatformVibrator();
    // The device plugin's vibration of Intensity x 60 (its duration value), when on.
    void SetVibrator(float Intensity);
    // The plugin's duration value for an intensity.
    static int64_t PluginDuration(float Intensity);

    bool Visrator_IsOn = true;

private:
    Visrator();
};
