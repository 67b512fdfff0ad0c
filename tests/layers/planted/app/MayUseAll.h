#pragma once
#include "redeem_sdk/KovSdk.h"
#include "game/GameLayer.h"
