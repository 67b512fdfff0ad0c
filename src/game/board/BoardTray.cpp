/*
 * Reads the slots straight from the content's child list on each call, so child order is the
 * tray's order and nothing here needs syncing after a slot is added or removed. New slots go in at
 * the end, and the content width has to be refitted by the caller once the count has changed. No
 * method moves the remaining slots to close a gap; the x values returned or read here let the
 * caller do that.
 */
#include "game/board/BoardTray.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/ScrollRect.h"

using engine::GameObject;

int BoardTray::SlotCount() const { return parts_.content ? parts_.content->transform().childCount() : 0; }

engine::Transform* BoardTray::Slot(int k) const {
    // SlotCount is 0 without content, so the range check also keeps the content pointer from being
    // used when it is empty.
    return k >= 0 && k < SlotCount() ? parts_.content->transform().GetChild(k) : nullptr;
}

engine::ScrollRect* BoardTray::Scroll() const {
    if (!parts_.content || !parts_.content->parent()) return nullptr;
    return parts_.content->parent()->GetComponent<engine::ScrollRect>();
}

float BoardTray::ScreenWidth() const {
    float screen = parts_.canvas ? parts_.canvas->transform().rect().width : 0.0f;
    if (screen <= 0 && parts_.owner)
        if (const engine::Canvas* c = engine::Canvas::RootCanvasOf(parts_.owner.get())) screen = c->size().x;
    return screen;
}

float BoardTray::BandHeight() const {
    GameObject* view = parts_.content ? parts_.content->parent() : nullptr;
    return view ? view->transform().rect().height : 0.0f;
}

GameObject* BoardTray::NewSlot() {
    GameObject* slot =
        parts_.slotTemplate ? engine::Clone(parts_.slotTemplate.get(), parts_.content.get()) : nullptr;
    if (!slot) {
        static bool warned = false;
        if (!warned) engine::Log::Warning("GameCtrl: no tray slot template; using bare slots");
        warned = true;
        // The same layout: the piece's centre sits half a slot right of the slot's origin.
        slot = GameObject::Create("Slot", parts_.content.get());
        engine::Transform& t = slot->transform();
        t.SetIsRect(true);
        t.SetAnchorMin({0, 0.5f});
        t.SetAnchorMax({0, 0.5f});
        t.SetPivot({-0.5f, 0});
        t.SetSizeDelta({parts_.pitch, 0});
    }
    slot->SetActive(true);
    return slot;
}

void BoardTray::FitWidth() {
    if (!parts_.content) return;
    // Ten slots at pitch 230 need 2300 + 200 = 2500; on a screen 1080 wide the size delta becomes
    // 1420, and a strip narrower than the screen gets 0.
    const float w = parts_.pitch * static_cast<float>(SlotCount()) + 200;
    const float screen = ScreenWidth();
    engine::Transform& t = parts_.content->transform();
    engine::Vec2 size = t.sizeDelta();
    size.x = w >= screen ? w - screen : 0;
    t.SetSizeDelta(size);
}

void BoardTray::CentrePieces() {
    for (int k = 0; k < SlotCount(); ++k)
        if (engine::Transform* slot = Slot(k); slot->childCount() > 0) slot->GetChild(0)->SetAnchoredPosition({0, 0});
}

float BoardTray::RemoveFirstEmptySlot() {
    for (int k = 0; k < SlotCount(); ++k) {
        engine::Transform* slot = Slot(k);
        if (slot->childCount() != 0) continue;
        // The x is read before detaching, which changes the parent it is relative to. Detaching
        // first takes the slot out of SlotCount whenever the destruction itself happens.
        const float gapX = slot->localPosition().x;
        GameObject* gone = slot->gameObject();
        slot->SetParent(nullptr, true);
        GameObject::Destroy(gone);
        return gapX;
    }
    return 0;
}

GameObject* BoardTray::TakeLeftmost() {
    engine::Transform* best = nullptr;
    for (int k = 0; k < SlotCount(); ++k) {
        engine::Transform* slot = Slot(k);
        if (!best || slot->localPosition().x < best->localPosition().x) best = slot;
    }
    if (!best) return nullptr;
    // Moving the slot to the end shifts the index of those after it down by one, so indices taken
    // earlier no longer hold.
    best->SetAsLastSibling();
    return best->gameObject();
}

int BoardTray::InsertionRank(float x, float pitch, int count) {
    int rank = 0;
    if (pitch > 0)
        for (float rest = x; rank < count && rest + pitch * 0.5f >= pitch; rest -= pitch) ++rank;
    if (rank >= count) rank = count - 1;
    return rank < 0 ? 0 : rank;
}
