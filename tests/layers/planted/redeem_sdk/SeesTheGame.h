#pragma once
#include "platform/net/Http.h"
#include "game/data/DataManager.h"
// #include "services/UIManager.h"
