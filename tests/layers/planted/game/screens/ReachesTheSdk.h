#pragma once
#include "redeem_sdk/KovSdk.h"
#include "PPSDK/CashLevels.h"
