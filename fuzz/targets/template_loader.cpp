// The template loader: parse, then build the object tree with the built-in UI components bound.
#include "FuzzSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/runtime/UiLayer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    engine::RegisterUiLayer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto t = engine::Template::Parse(fuzzsupport::Text(data, size), "fuzz.json");
    if (!t) return 0;
    if (engine::GameObject* root = t->Instantiate()) engine::GameObject::DestroyImmediate(root);
    return 0;
}
