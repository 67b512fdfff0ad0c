/*
 * Takes the message from the opening parameter, shows it, and starts the closing timer in Start.
 */
#include "services/Alert.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"

void Alert::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    std::string message;
    // The pointer form of any_cast yields null on a type mismatch, so any other parameter type
    // leaves the message empty.
    if (const auto* s = std::any_cast<std::string>(&param))
        message = *s;
    else if (const auto* c = std::any_cast<const char*>(&param); c && *c)
        message = *c;
    if (info)
        info->text = message;
    else
        engine::Log::Warning("Alert: no text to show \"" + message + "\"");
}

void Alert::Start() {
    Delay(kShowSeconds, [this] { Close(); });
}

REGISTER_COMPONENT(Alert, FIELD(bg), FIELD(info))
