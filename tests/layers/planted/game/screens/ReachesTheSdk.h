#pragma once
#include "redeem_sdk/KovSdk.h"
#include "framework/ports/IUIManager.h"
