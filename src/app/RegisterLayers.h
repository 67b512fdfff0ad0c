#pragma once
// The one register order: every layer's register call, each after the calls of the layers it
// uses. main() calls RegisterLayers() with every layer. A program linked to fewer layers (a test
// executable, the server) defines PUZZLE_LAYERS_SELECTED and PUZZLE_LAYER_<name> for each layer
// it links before including this; its calls keep this order. Every call is idempotent.
//
// The platform's core part and its vendor part have nothing to register: core is the registry
// itself, and the vendor stand-ins install their resets when first configured.
#if !defined(PUZZLE_LAYERS_SELECTED)
#define PUZZLE_LAYER_platform_net 1
#define PUZZLE_LAYER_platform_ui_runtime 1
#define PUZZLE_LAYER_platform_audio 1
#define PUZZLE_LAYER_platform_fx 1
#define PUZZLE_LAYER_framework 1
#define PUZZLE_LAYER_services 1
#define PUZZLE_LAYER_redeem_sdk 1
#define PUZZLE_LAYER_ad_sdk 1
#define PUZZLE_LAYER_PPSDK 1
#define PUZZLE_LAYER_game 1
#define PUZZLE_LAYER_cash_screens 1
#endif
// The umbrella of the platform's parts.
#if defined(PUZZLE_LAYER_platform)
#define PUZZLE_LAYER_platform_net 1
#define PUZZLE_LAYER_platform_ui_runtime 1
#define PUZZLE_LAYER_platform_audio 1
#define PUZZLE_LAYER_platform_fx 1
#endif
// The UI registers from its runtime part, the one that sees every other UI part.
#if defined(PUZZLE_LAYER_platform_ui)
#define PUZZLE_LAYER_platform_ui_runtime 1
#endif

#if defined(PUZZLE_LAYER_platform_net)
#include "platform/net/NetLayer.h"
#endif
#if defined(PUZZLE_LAYER_platform_ui_runtime)
#include "platform/ui/runtime/UiLayer.h"
#endif
#if defined(PUZZLE_LAYER_platform_audio)
#include "platform/audio/AudioLayer.h"
#endif
#if defined(PUZZLE_LAYER_platform_fx)
#include "platform/fx/FxLayer.h"
#endif
#if defined(PUZZLE_LAYER_framework)
#include "framework/boot/FrameworkLayer.h"
#endif
#if defined(PUZZLE_LAYER_services)
#include "services/ServicesLayer.h"
#endif
#if defined(PUZZLE_LAYER_redeem_sdk)
#include "redeem_sdk/RedeemSdkLayer.h"
#endif
#if defined(PUZZLE_LAYER_ad_sdk)
#include "ad_sdk/front/AdSdkLayer.h"
#endif
#if defined(PUZZLE_LAYER_PPSDK)
#include "PPSDK/PPSDKLayer.h"
#endif
#if defined(PUZZLE_LAYER_game)
#include "game/GameLayer.h"
#endif
#if defined(PUZZLE_LAYER_cash_screens)
#include "cash_screens/CashScreensLayer.h"
#endif

inline void RegisterLayers() {
#if defined(PUZZLE_LAYER_platform_net)
    engine::RegisterNetLayer();
#endif
#if defined(PUZZLE_LAYER_platform_ui_runtime)
    engine::RegisterUiLayer();
#endif
#if defined(PUZZLE_LAYER_platform_audio)
    engine::RegisterAudioLayer();
#endif
#if defined(PUZZLE_LAYER_platform_fx)
    engine::RegisterFxLayer();
#endif
#if defined(PUZZLE_LAYER_framework)
    Vorelle::RegisterFrameworkLayer();
#endif
#if defined(PUZZLE_LAYER_services)
    RegisterServicesLayer();
#endif
#if defined(PUZZLE_LAYER_redeem_sdk)
    KovNS::RegisterRedeemSdkLayer();
#endif
#if defined(PUZZLE_LAYER_ad_sdk)
    LumenSDKNS::RegisterAdSdkLayer();
#endif
#if defined(PUZZLE_LAYER_PPSDK)
    PPSDK::RegisterPPSDKLayer();
#endif
#if defined(PUZZLE_LAYER_game)
    RegisterGameLayer();
#endif
#if defined(PUZZLE_LAYER_cash_screens)
    cash_screens::RegisterCashScreensLayer();
#endif
}
