#pragma once
#include "redeem_sdk/KovSdk.h"
#include "services/IUIManager.h"
