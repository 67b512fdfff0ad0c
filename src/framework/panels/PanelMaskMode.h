#pragma once
#include <cstdint>

// What lies behind a panel: nothing, a mask that swallows touches, or a mask whose click closes it.
enum class PanelMaskMode : int32_t {
    None = 0,
    Block = 1,
    ClickDisappear = 2,
};
