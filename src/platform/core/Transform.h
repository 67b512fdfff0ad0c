#pragma once
#include <string>

#include "platform/core/Math.h"

namespace engine {

class GameObject;

// Position, rotation (about z, degrees) and scale relative to the parent, plus the rect-transform
// half used by UI objects. For a rect transform the anchored position is the stored truth and the
// local position follows from the parent's rect:
//   localPosition.xy = parentRect.min + lerp(anchorMin, anchorMax, pivot) * parentRect.size
//                      + anchoredPosition
//   rect size        = (anchorMax - anchorMin) * parentRect.size + sizeDelta
// The parent rect of a root, or of a child of a plain transform, is a zero-sized rect at the
// origin: a root rect's local position is its anchored position and its size its size delta (a
// screen canvas root is therefore anchoredPosition = size / 2, pivot 0.5, sizeDelta = size).
// World space is 2D (rotation about z); z only translates: world z = local z + the z of every
// ancestor's local position (scale does not apply to z).
// SetAnchorMin/Max, SetPivot and SetSizeDelta keep the anchored position; turning a plain
// transform into a rect keeps its local position.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;
    int childCount() const;
    Transform* GetChild(int index) const;
    // Finds a descendant by "a/b/c" path of names (active or not).
    Transform* Find(const std::string& path) const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 p);
    Vec3 position() const;  // world
    void SetPosition(Vec3 p);
    float localRotationZ() const { return rotationZ_; }  // degrees
    void SetLocalRotationZ(float deg) { rotationZ_ = deg; }
    float rotationZ() const;  // world
    Vec3 localScale() const { return scale_; }
    void SetLocalScale(Vec3 s) { scale_ = s; }
    Vec3 lossyScale() const;

    Affine2 localMatrix() const;
    Affine2 localToWorld() const;
    Affine2 worldToLocal() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Rect-transform half. An object becomes a rect transform when any of these is set
    // (templates with a "rect" do so); a plain transform has a zero-sized rect at its origin.
    bool isRect() const { return isRect_; }
    void SetIsRect(bool on);  // keeps the local position
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const;
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetPivot(Vec2 v);  // keeps the anchored position (the rect moves around the new pivot)
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetSizeWithCurrentAnchors(bool horizontal, float size);
    // The rect in this object's local space: (-pivot * size, size).
    Rect rect() const;
    // The four world corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 out[4]) const;

private:
    friend class GameObject;
    friend class EngineInternals;
    void MakeRect();
    float worldZ() const;  // sum of local z up the chain
    Vec2 parentRectSize() const;
    Vec2 anchorReference() const;  // where the anchored position is measured from, in parent space
    GameObject* owner_;
    Vec3 position_{};  // local position for plain transforms; (anchored x, anchored y, z) for rects
    float rotationZ_ = 0;
    Vec3 scale_{1, 1, 1};
    bool isRect_ = false;
    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f}, sizeDelta_{100, 100};
};

}  // namespace engine
