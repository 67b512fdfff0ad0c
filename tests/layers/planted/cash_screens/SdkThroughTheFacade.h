/*
 * Keeps an optional SDK callback pointer, which starts out empty.
 */
#pragma once
#include <optional>
#include "PPSDK/IKovPPAds.h"
#include "game/board/GameCtrl.h"
std::optional<LumenSDKNS::CallbackInfoPtr> pending;
