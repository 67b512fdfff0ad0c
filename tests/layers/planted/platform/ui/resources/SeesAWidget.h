#pragma once
#include "platform/core/Log.h"
#include "platform/ui/widgets/Button.h"
