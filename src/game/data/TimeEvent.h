#pragma once
#include "framework/scenes/EventLoop.h"

// Posted on every energy change; the energy display refreshes on it.
class TimeEvent : public Vorelle::BaseEvent {};
