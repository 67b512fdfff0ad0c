#pragma once
#include <cstdint>

// Run-time state of the board; never persisted.
enum class GameStaus : int32_t {
    GS_None = 0,
    GS_Play = 1,   // the board takes input and the idle-hint timer runs
    GS_Tween = 2,  // an animation, panel or transition runs; pieces and buttons ignore input
};
