/*
 * Lets the board use things that may be absent, such as an effect template, a target rect or the
 * audio service, and carry on without them. World points are projected to the screen first and
 * then take the same path as screen points.
 */
#include "game/board/BoardUtil.h"

#include <mutex>
#include <set>

#include "framework/boot/GI.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/render/Camera.h"
#include "platform/ui/render/RectTransformUtility.h"
#include "framework/ports/IAudioManager.h"

namespace board {

bool HasTemplate(const std::string& path) {
    return !engine::Application::FindAsset("Resources/" + path + ".json").empty();
}

engine::GameObject* InstantiateOptional(const std::string& path, engine::GameObject* parent) {
    if (!HasTemplate(path)) {
        static std::set<std::string> warned;
        // insert reports true only for a path not yet in the set, which is kept for the whole run,
        // so later boards do not repeat the warning.
        if (warned.insert(path).second) engine::Log::Warning("Board: no template " + path + "; going on without it");
        return nullptr;
    }
    return engine::Instantiate(path, parent);
}

engine::Vec2 WorldToLocalInRect(engine::Vec3 world, const engine::GameObject* rect) {
    engine::Vec2 screen = engine::RectTransformUtility::WorldToScreenPoint(engine::Camera::main(), world);
    return ScreenToLocalInRect(screen, rect);
}

engine::Vec2 ScreenToLocalInRect(engine::Vec2 screen, const engine::GameObject* rect) {
    engine::Vec2 local;
    // Without a rect the default point is returned, and the caller cannot tell it from a real
    // result.
    if (rect)
        engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect->transform(), screen,
                                                                         engine::Camera::main(), local);
    return local;
}

void PlayEffect(const std::string& clip) {
    if (IAudioManager* audio = GI::AudioMgr()) audio->PlayOneShot(clip);
}

}  // namespace board
