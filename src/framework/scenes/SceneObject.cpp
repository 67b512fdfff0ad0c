/*
 * Adds scene objects to the current scene and takes them out again when they are destroyed.
 */
#include "framework/scenes/SceneObject.h"

#include "framework/scenes/SceneController.h"
#include "framework/util/TypeName.h"
#include "platform/core/Log.h"

namespace Vorelle {

void SceneObject::Destroy(SceneObject* obj) {
    if (!IsLive(obj)) return;
    if (IBaseScene* scene = SceneController::Instance().CurScene()) scene->Remove(obj);
    obj->OnDestroy();
    // Set last, so handles still report the object as live while OnDestroy runs; afterwards the
    // IsLive check turns repeated calls away.
    obj->m_destroyed = true;
}

void SceneObject::AddToCurrentScene(const std::shared_ptr<SceneObject>& obj) {
    IBaseScene* scene = SceneController::Instance().CurScene();
    if (!scene) {
        const auto& self = *obj;
        engine::Log::Error(ShortTypeName(typeid(self)) + " created with no current scene; it will not run");
        return;
    }
    scene->Add(obj);
}

}  // namespace Vorelle
