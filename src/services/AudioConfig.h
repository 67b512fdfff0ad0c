/*
 * Holds bare file names as compile-time constants; AudioManager::ClipEntry adds the folder, so btn
 * is looked up as "Assets/New0303/Music/btn.mp3".
 */
#pragma once
// File names of the game's sounds; entries of the audio bundle are UIAudioBaseFoldPath + name.
struct AudioConfig {
    static constexpr const char* UIAudioBaseFoldPath = "Assets/New0303/Music/";
    static constexpr const char* allsecc = "allsecc.mp3";
    static constexpr const char* BGMPiano01 = "BGMPiano01.mp3";
    static constexpr const char* duang = "duang.mp3";
    static constexpr const char* effect = "effect.mp3";
    static constexpr const char* get_pp_am = "get_pp_am.mp3";
    static constexpr const char* get_use_key = "get_use_key.mp3";
    static constexpr const char* key = "key.mp3";
    static constexpr const char* lastone = "lastone.mp3";
    static constexpr const char* notsecc = "notsecc.mp3";
    static constexpr const char* secc = "secc.mp3";
    static constexpr const char* btn = "btn.mp3";
    // Reward-box sounds.
    static constexpr const char* BOX1 = "duang.mp3";
    // The BOX names repeat file names listed above as separate literals, so renaming a sound file
    // means changing both places. BOX2 and effect lead to the same bundle entry and share one
    // cached clip.
    static constexpr const char* BOX2 = "effect.mp3";
    static constexpr const char* BOX3 = "get_pp_am.mp3";
    static constexpr const char* BOX4 = "get_use_key.mp3";
    static constexpr const char* BOX5 = "key.mp3";
};
