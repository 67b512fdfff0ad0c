#pragma once
#include "platform/ui/Image.h"
#include "platform/core/Log.h"
