#pragma once
#include "framework/GI.h"
#include "platform/ui/widgets/Button.h"
