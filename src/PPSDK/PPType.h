#pragma once
#include <cstdint>

namespace PPSDK {

// Kind of a cash reward asked of the game's ad controller.
enum class PPType : int32_t {
    PP_None = 0,
    PP_Am = 1,
    PP_PP = 2,
};

}  // namespace PPSDK
