#pragma once
#include <cstdint>

// Kind of a board reward request.
enum class PPType : int32_t {
    PP_None = 0,
    PP_Am = 1,
    PP_PP = 2,
};
