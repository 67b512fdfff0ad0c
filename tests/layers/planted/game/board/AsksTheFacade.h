#pragma once
// The game asks the facade only through its ports.
#include "PPSDK/PPSDKHub.h"
#include "game/ports/CashPort.h"
