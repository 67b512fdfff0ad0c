#pragma once
// The component the attribution vendor SDK calls back (engine messages) with its answers.
#include <string>

#include "platform/core/Object.h"

namespace LumenSDKNS {

class VantraMono : public engine::Component {
public:
    void OnMessage(const std::string& method, const std::string& arg) override;
};

}  // namespace LumenSDKNS
