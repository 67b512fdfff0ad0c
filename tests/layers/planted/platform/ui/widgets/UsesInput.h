#pragma once
#include "platform/ui/input/EventHandlers.h"
#include "platform/ui/Image.h"
