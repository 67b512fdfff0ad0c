#pragma once
// The interface moved to the framework, which hands it out through GI.
#include "framework/ports/IUIManager.h"
