#pragma once
#include "game/ports/CashPort.h"
#include "redeem_sdk/KovItem.h"
namespace PPSDK {
using KovItem = KovNS::KovItem;
}
