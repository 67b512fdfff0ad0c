#pragma once
// KovNS::KovItem in a comment is only words.
#include "framework/ports/IUIManager.h"
namespace KovNS { struct KovItem; }
void Show(const KovNS :: KovItem& item); /* LumenSDKNS::Ad in a comment */
/* and over
   lines LumenSDKNS::Ad */ int shown = 0;
