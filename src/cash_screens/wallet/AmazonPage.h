#pragma once
// The gift-card page of its wallet (layout only).
#include "platform/core/Object.h"

class AmazonPage : public engine::Component {};
