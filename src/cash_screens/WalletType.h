#pragma once
// Which wallet a cash screen, box or label belongs to.
#include <cstdint>

enum class WalletType : int32_t { PayPal = 0, Amazon = 1 };
