#pragma once
#include "platform/ui/widgets/Image.h"
#include "platform/core/Log.h"
