#pragma once
// The three player switches the menus show: music and sound effects (kept by the audio manager)
// and vibration. Switching music also pauses it or starts the game's tune. Without an audio
// manager (before it exists) the sound switches read off and changes are logged and dropped.
class SoundSwitches {
public:
    static constexpr const char* kMusic = "BGMPiano01.mp3";

    static bool Music();
    static bool Effects();
    static bool Vibration();
    // Each inverts its switch and returns the new state.
    static bool ToggleMusic();
    static bool ToggleEffects();
    static bool ToggleVibration();
};
