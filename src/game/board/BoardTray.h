#pragma once
// The tray under the board: a horizontally scrolling strip of slots, one unplaced piece each.
// Slot k of n sits at local x = pitch * (n - 1 - k): child 0 is the rightmost, the last child
// sits at x = 0, the left end. GameCtrl owns one; its drag part runs the re-layout tweens.
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class ScrollRect;
}

class BoardTray {
public:
    struct Parts {
        engine::Ref<engine::GameObject> content;       // parent of the slots; its parent is the scroll view
        engine::Ref<engine::GameObject> slotTemplate;  // may be empty: bare slots of the same layout
        engine::Ref<engine::GameObject> canvas;        // its width is the screen width in layout units
        engine::Ref<engine::GameObject> owner;         // for the root canvas when `canvas` has no width
        float pitch = 230;
    };

    void Bind(Parts parts) { parts_ = std::move(parts); }

    bool present() const { return static_cast<bool>(parts_.content); }
    int SlotCount() const;
    engine::Transform* Slot(int k) const;
    engine::ScrollRect* Scroll() const;
    float pitch() const { return parts_.pitch; }
    // Local x of slot k of n.
    float SlotX(int k, int n) const { return parts_.pitch * static_cast<float>(n - 1 - k); }
    // The screen width in layout units.
    float ScreenWidth() const;
    // The scroll view's height (the band over which a released piece goes back into the tray).
    float BandHeight() const;

    // A new slot appended last.
    engine::GameObject* NewSlot();
    // The content is wide enough for every slot plus a margin, and no wider than it must be.
    void FitWidth();
    // Every slot's piece sits at the slot's origin.
    void CentrePieces();
    // Detaches and destroys the first slot, in child order, without a piece; its local x, or 0
    // when every slot holds one.
    float RemoveFirstEmptySlot();
    // The slot with the smallest x (the first in child order on ties), made the last child.
    engine::GameObject* TakeLeftmost();
    // The drop point x rounded to whole slots, halves up, never below the first nor past the last.
    static int InsertionRank(float x, float pitch, int count);

private:
    Parts parts_;
};
