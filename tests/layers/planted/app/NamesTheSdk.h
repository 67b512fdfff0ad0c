/*
 * Registers the SDK at boot by naming its class directly.
 */
#pragma once
#include "redeem_sdk/KovSdk.h"
inline void Boot() { KovNS::KovSdk::Register(); }
