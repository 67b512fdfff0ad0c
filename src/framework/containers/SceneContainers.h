#pragma once
// The containers that tie the generic slot array and linked list to the fields of SceneObject.
#include "framework/containers/IndexContainer.h"
#include "framework/containers/LinkContainer.h"
#include "framework/scenes/SceneObject.h"

namespace Vorelle {

// The scene's set of started objects; the slot is the object's update index.
class UpdateContainer : public IndexContainer<SceneObject> {
public:
    explicit UpdateContainer(int capacity = 64) : IndexContainer<SceneObject>(capacity) {}

protected:
    void SetInnerIndex(SceneObject& obj, int index) override { obj.m_innerUpdateIndex = index; }
    int GetInnerIndex(const SceneObject& obj) const override { return obj.m_innerUpdateIndex; }
};

// The scene's observers; the slot is the object's observer index.
class ObserverContainer : public IndexContainer<SceneObject> {
public:
    explicit ObserverContainer(int capacity = 64) : IndexContainer<SceneObject>(capacity) {}

protected:
    void SetInnerIndex(SceneObject& obj, int index) override { obj.m_innerObserverIndex = index; }
    int GetInnerIndex(const SceneObject& obj) const override { return obj.m_innerObserverIndex; }
};

// The nodes of one chain point, in the order they registered.
class ChainContainer : public LinkContainer<SceneObject> {
protected:
    void SetInnerLinkNode(SceneObject& obj, const std::shared_ptr<Node>& node) override { obj.m_node = node; }
    std::shared_ptr<Node> GetInnerLinkNode(const SceneObject& obj) const override { return obj.m_node.lock(); }
};

}  // namespace Vorelle
