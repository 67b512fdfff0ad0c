#pragma once
// The engine's object model in one include: the Object base, Ref<T> and the call-in rules
// (Lifecycle.h), Transform (Transform.h), GameObject and Component (GameObject.h).
#include "platform/core/GameObject.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Transform.h"
