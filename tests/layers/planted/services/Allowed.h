#pragma once
#include "framework/GI.h"
#include "platform/ui/Button.h"
