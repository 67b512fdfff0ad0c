/*
 * Keeps each object's place in the scene hierarchy and derives its world placement from it.
 * Nothing derived is cached: world matrix, angle, scale, z and parent rects are worked out by
 * walking owner_->parent_ on each call, so a change to an ancestor shows at once and the cost
 * grows with depth. The links live in the game objects, where a parent's child list or a root list
 * holds shared pointers to them. Position reads and writes go through localPosition and
 * SetLocalPosition, which hide that position_ holds an anchored offset for rects.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EngineInternals.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace engine {

// owner_ is left out, so dst stays tied to its own object. position_ is copied raw: a rect keeps
// its anchored offset, and its local position can differ under another parent.
void EngineInternals::CopyTransform(Transform& dst, const Transform& src) {
    dst.position_ = src.position_;
    dst.rotationZ_ = src.rotationZ_;
    dst.scale_ = src.scale_;
    dst.isRect_ = src.isRect_;
    dst.anchorMin_ = src.anchorMin_;
    dst.anchorMax_ = src.anchorMax_;
    dst.pivot_ = src.pivot_;
    dst.sizeDelta_ = src.sizeDelta_;
}

// ---------------------------------------------------------------- Transform

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform::GetChild(" + std::to_string(index) + ") out of range on \"" + owner_->name_ +
                   "\" (" + std::to_string(childCount()) + " children)");
        return nullptr;
    }
    return &owner_->children_[static_cast<size_t>(index)]->transform_;
}

Transform* Transform::Find(const std::string& path) const {
    GameObject* go = owner_->FindChild(path);
    return go ? &go->transform_ : nullptr;
}

// Returns the live list rather than a copy, because SetSiblingIndex reorders siblings through it.
// Roots are split into a persistent and a scene list.
static std::vector<std::shared_ptr<GameObject>>& SiblingList(GameObject* go) {
    if (go->parent()) return const_cast<std::vector<std::shared_ptr<GameObject>>&>(go->parent()->children());
    return EngineInternals::RootsOf(go->persistent() ? kPersistentHandle : kSceneHandle);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* np = parent ? parent->owner_ : nullptr;
    GameObject* self = owner_;
    // Setting the current parent again changes nothing, sibling order included.
    if (self->destroyed() || np == self->parent_) return;
    if (np && np->destroyed()) {
        Log::Error("SetParent: \"" + self->name_ + "\" cannot go under a destroyed object");
        return;
    }
    // Finding self above the new parent would close a loop, and the walks up parent_ would then
    // never end.
    for (GameObject* g = np; g; g = g->parent_) {
        if (g == self) {
            Log::Error("SetParent: \"" + self->name_ + "\" cannot go under itself or its descendant \"" +
                       np->name_ + "\"");
            return;
        }
    }
    // World values depend on the parent chain, so they must be read before the links change.
    const Affine2 world = localToWorld();
    const float worldRot = rotationZ();
    const float worldZ = this->worldZ();
    const bool before = self->activeInHierarchy();
    // Holds a reference while the object is in neither list; removal could otherwise drop the last
    // one.
    auto keep = SharedOf(self);

    // Read from the old root before unlinking, so an object that becomes a root stays in the same
    // root list its tree was in.
    int handle = EngineInternals::RootOf(self)->sceneHandle_;
    if (self->parent_) Removed(self->parent_->children_, self);
    else Removed(EngineInternals::RootsOf(handle), self);
    self->parent_ = np;
    if (np) {
        np->children_.push_back(keep);
    } else {
        self->sceneHandle_ = handle;
        EngineInternals::RootsOf(handle).push_back(keep);
    }

    // Without this step the stored values stay untouched, so a rect keeps its anchored offset and
    // follows the new parent's rect.
    if (worldPositionStays) {
        Affine2 pl = np ? np->transform_.localToWorld() : Affine2{};
        Affine2 m = pl.Inverse() * world;
        float prot = np ? np->transform_.rotationZ() : 0.0f;
        float r = worldRot - prot;
        // Turning the matrix columns back by r leaves the signed scale. For r = 90 and scale (2,
        // 3), a = 0, b = 2, c = -3, d = 0, giving sx = 2 and sy = 3. Shear cannot be stored and is
        // lost.
        float cr = std::cos(r * kDeg2Rad), sr = std::sin(r * kDeg2Rad);
        // m = R(r) * S(sx, sy) when nothing shears.
        float sx = m.a * cr + m.b * sr;
        float sy = -m.c * sr + m.d * cr;
        rotationZ_ = r;
        scale_ = {sx, sy, scale_.z};
        float pz = np ? np->transform_.worldZ() : 0.0f;
        // Needs the new parent_ in place, since a rect's offset is measured from that parent's
        // rect.
        SetLocalPosition({m.tx, m.ty, worldZ - pz});
    }
    // Compared last, so whatever activation runs sees the final parent and placement.
    const bool after = self->activeInHierarchy();
    if (before != after) {
        if (after) EngineInternals::ActivateTree(self);
        else EngineInternals::DeactivateTree(self);
    }
}

int Transform::GetSiblingIndex() const {
    auto& list = SiblingList(owner_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == owner_) return static_cast<int>(i);
    // Also the result when the object is not in the list.
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList(owner_);
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == owner_; });
    if (it == list.end()) return;
    auto keep = *it;
    list.erase(it);
    // Clamped after the erase, so index is the final position: in A, B, C, moving A to 1 gives B,
    // A, C, and moving it to 5 clamps to 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, keep);
}

// Relies on the clamp in SetSiblingIndex to bring the huge index down to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// Recurses through rect() up the chain until it meets a plain transform or a root.
Vec2 Transform::parentRectSize() const {
    GameObject* p = owner_->parent_;
    if (!p || !p->transform_.isRect_) return {};
    return p->transform_.rect().size();
}

// For a 200 x 100 parent with pivot (0.5, 0.5), rect min is (-100, -50). Anchors (0, 0) to (1, 1)
// with pivot (0.5, 1) give t = (0.5, 1), so the reference is (0, 50).
Vec2 Transform::anchorReference() const {
    GameObject* p = owner_->parent_;
    Rect pr = (p && p->transform_.isRect_) ? p->transform_.rect() : Rect{};
    Vec2 t = anchorMin_ + Vec2::Scale(anchorMax_ - anchorMin_, pivot_);
    return pr.min() + Vec2::Scale(t, pr.size());
}

float Transform::worldZ() const {
    float z = 0;
    for (const GameObject* g = owner_; g; g = g->parent_) z += g->transform_.localPosition().z;
    return z;
}

Vec3 Transform::localPosition() const {
    if (!isRect_) return position_;
    Vec2 p = anchorReference() + position_.xy();
    return {p.x, p.y, position_.z};
}

void Transform::SetLocalPosition(Vec3 p) {
    if (!isRect_) {
        position_ = p;
        return;
    }
    Vec2 a = p.xy() - anchorReference();
    position_ = {a.x, a.y, p.z};
}

Vec3 Transform::position() const { return TransformPoint({0, 0, 0}); }

void Transform::SetPosition(Vec3 p) {
    GameObject* par = owner_->parent_;
    SetLocalPosition(par ? par->transform_.InverseTransformPoint(p) : p);
}

// A plain sum that is not wrapped: 300 under 90 gives 390.
float Transform::rotationZ() const {
    float r = 0;
    for (const GameObject* g = owner_; g; g = g->parent_) r += g->transform_.rotationZ_;
    return r;
}

// Multiplies per axis and ignores rotation, so it is not exact for a rotated child of an unevenly
// scaled parent.
Vec3 Transform::lossyScale() const {
    Vec3 s{1, 1, 1};
    for (const GameObject* g = owner_; g; g = g->parent_) {
        s.x *= g->transform_.scale_.x;
        s.y *= g->transform_.scale_.y;
        s.z *= g->transform_.scale_.z;
    }
    return s;
}

Affine2 Transform::localMatrix() const {
    Vec3 lp = localPosition();
    return Affine2::TRS(lp.xy(), rotationZ_, scale_.xy());
}

Affine2 Transform::localToWorld() const {
    Affine2 m = localMatrix();
    // Each ancestor multiplies from the left, so a point passes through the object's own matrix
    // first and the root's last.
    for (const GameObject* g = owner_->parent_; g; g = g->parent_) m = g->transform_.localMatrix() * m;
    return m;
}

Affine2 Transform::worldToLocal() const { return localToWorld().Inverse(); }

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec2 p = localToWorld().Apply(local.xy());
    return {p.x, p.y, local.z + worldZ()};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec2 p = worldToLocal().Apply(world.xy());
    return {p.x, p.y, world.z - worldZ()};
}

// The local position is saved before the flag flips, because the flag changes what position_
// means. If the anchor reference is (100, 50), local (10, 5) becomes the stored offset (-90, -45).
void Transform::MakeRect() {
    if (isRect_) return;
    Vec3 lp = position_;
    isRect_ = true;
    SetLocalPosition(lp);
}

void Transform::SetIsRect(bool on) {
    if (on) {
        MakeRect();
    } else if (isRect_) {
        // Must be read while isRect_ is still true, or the anchor reference would be missing from
        // it.
        Vec3 lp = localPosition();
        isRect_ = false;
        position_ = lp;
    }
}

Vec2 Transform::anchoredPosition() const { return position_.xy(); }

void Transform::SetAnchorMin(Vec2 v) {
    // Runs before the anchor changes, so a plain transform is converted with the old anchors; the
    // new anchor then shifts the local position.
    MakeRect();
    anchorMin_ = v;
}
void Transform::SetAnchorMax(Vec2 v) {
    MakeRect();
    anchorMax_ = v;
}
void Transform::SetPivot(Vec2 v) {
    MakeRect();
    pivot_ = v;
}
void Transform::SetAnchoredPosition(Vec2 v) {
    MakeRect();
    position_.x = v.x;
    position_.y = v.y;
}
void Transform::SetSizeDelta(Vec2 v) {
    MakeRect();
    sizeDelta_ = v;
}

// Solves the rect size formula for sizeDelta. With a parent 200 wide and anchors 0 to 1, size 150
// stores -50; if the parent grows to 300, the width becomes 250.
void Transform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
    MakeRect();
    Vec2 ps = parentRectSize();
    if (horizontal) sizeDelta_.x = size - ps.x * (anchorMax_.x - anchorMin_.x);
    else sizeDelta_.y = size - ps.y * (anchorMax_.y - anchorMin_.y);
}

Rect Transform::rect() const {
    if (!isRect_) return {};
    Vec2 size = Vec2::Scale(anchorMax_ - anchorMin_, parentRectSize()) + sizeDelta_;
    // Places the pivot at the local origin: size 100 x 40 with pivot (0.5, 0) starts at (-50, 0).
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void Transform::GetWorldCorners(Vec3 out[4]) const {
    Rect r = rect();
    Affine2 m = localToWorld();
    float z = worldZ();
    const Vec2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = m.Apply(local[i]);
        out[i] = {p.x, p.y, z};
    }
}

}  // namespace engine
