#pragma once
// The panel base moved to the framework (GI's panel manager hands panels out).
#include "framework/panels/UIMonoBehaviour.h"
