#pragma once
#include "framework/boot/GI.h"
#include "platform/ui/widgets/Button.h"
