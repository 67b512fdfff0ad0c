#pragma once
// Which wallet a cash screen, box or label belongs to.
#include <cstdint>

#include "platform/core/Registry.h"

enum class WalletType : int32_t {
    PayPal = 0,
    Amazon = 1,
};

// Template fields take "PayPal" / "Amazon" or the number.
bool BindField(WalletType& out, const engine::Json& v, engine::BindContext& ctx);
