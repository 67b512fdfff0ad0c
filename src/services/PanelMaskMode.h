#pragma once
#include "framework/panels/PanelMaskMode.h"
