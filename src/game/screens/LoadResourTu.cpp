/*
 * Builds the list in two steps and then replaces placeholders with reduced copies a few at a time.
 * Awake makes the first groups, the first Update makes the others, and later Updates work through
 * pending_. AddGroups shows a copy at once when PictureThumbs already holds it and queues the
 * button otherwise. groupsMade_ remembers how far building got, so AddGroups can be called again
 * without making a group twice.
 */
#include "game/screens/LoadResourTu.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "game/screens/LoadPress.h"
#include "game/screens/PictureThumbs.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/ui/render/Screen.h"
#include "platform/ui/widgets/Text.h"

namespace {

// Shown until a picture's reduced copy is made; one shared pixel.
std::shared_ptr<engine::Texture> Placeholder() {
    // A function-local static is built on the first call only, so all waiting buttons share this
    // texture.
    static std::shared_ptr<engine::Texture> tex = [] {
        auto t = std::make_shared<engine::Texture>(1, 1, engine::Color{0.86f, 0.88f, 0.96f, 1});
        t->Apply();
        return t;
    }();
    return tex;
}

// LoadPress reads its picture index from the sprite's name, so the placeholder needs the name as
// much as the real copy does.
engine::SpritePtr NamedSprite(std::shared_ptr<engine::Texture> tex, int index) {
    auto sprite = engine::Sprite::Create(std::move(tex));
    sprite->SetName(std::to_string(index));
    return sprite;
}

}  // namespace

void LoadResourTu::Awake() {
    group_ = ImageClassPrefabs.get();
    if (!group_) group_ = engine::Template::Load(kGroupTemplate);
    if (!group_) {
        engine::Log::Error("LoadResourTu: no group template; the picture list stays empty");
        return;
    }
    // With MaxLevel 21 this makes 3 groups and leaves 18 to Update; with MaxLevel 2 it makes both
    // and Update adds none.
    AddGroups(std::min(MaxLevel, kFirstGroups));
    fillStart_ = std::chrono::steady_clock::now();
}

void LoadResourTu::AddGroups(int upTo) {
    if (!group_) return;
    // The loop variable is groupsMade_ itself, so a group that fails to instantiate is counted as
    // made and not tried again.
    for (int& a = groupsMade_; a < upTo; ++a) {
        engine::GameObject* g = group_->Instantiate(gameObject());
        if (!g) continue;
        const std::string title = "Level " + std::to_string(a + 1);
        g->SetName(title);
        if (engine::GameObject* name = g->FindChild("Name"))
            if (auto* text = name->GetComponent<engine::Text>()) text->text = title;
        engine::GameObject* images = g->FindChild("Images");
        if (!images) {
            engine::Log::Error("LoadResourTu: group template has no \"Images\"");
            continue;
        }
        for (int k = 0; k < images->transform().childCount(); ++k) {
            engine::GameObject* button = images->transform().GetChild(k)->gameObject();
            // Button 3 of group 2 is picture 3 + 2 x 6 = 15. Buttons skipped below still use up
            // their number, and a group with more than MaxLevelChild buttons would run into the
            // next group's numbers.
            const int n = k + a * MaxLevelChild;
            if (button->transform().childCount() == 0) continue;
            auto* image = button->transform().GetChild(0)->gameObject()->GetComponent<engine::Image>();
            if (!image) continue;
            const engine::Vec2 size = image->transform().rect().size();
            // Sizes are rounded to whole pixels, at least 1. They are part of the cache key, so
            // Ready and Get must be given the same values.
            Pending p{engine::Ref<engine::Image>(image), n, std::max(1, static_cast<int>(std::lround(size.x))),
                      std::max(1, static_cast<int>(std::lround(size.y)))};
            if (!PictureThumbs::Ready(n, p.width, p.height) || !Fill(p)) {
                image->sprite = NamedSprite(Placeholder(), n);
                pending_.push_back(p);
            }
            // Comes after the sprite is set, because the picture index is read from that sprite.
            if (auto* press = button->GetComponent<LoadPress>()) press->SetProgress();
        }
    }
}

// Returns false only when the picture can't be had; a button that no longer exists counts as done.
bool LoadResourTu::Fill(const Pending& p) {
    if (!p.image) return true;
    auto tex = PictureThumbs::Get(p.index, p.width, p.height);
    if (!tex) return false;
    p.image->sprite = NamedSprite(std::move(tex), p.index);
    return true;
}

void LoadResourTu::Update() {
    using Clock = std::chrono::steady_clock;
    if (groupsMade_ < MaxLevel) {
        AddGroups(MaxLevel);
        return;  // the copies start on the next frame
    }
    if (pending_.empty()) return;
    const auto start = Clock::now();
    ++fillFrames_;
    // Within its own budget and within the frame's: a frame that loaded the scene waits a frame.
    auto used = [&] {
        return std::chrono::duration<double>(Clock::now() - start).count() >= thumbBudgetSeconds ||
               engine::Time::realtimeSinceFrameStart() >= engine::Time::kBusyFrameSeconds;
    };
    // A frame that was too busy for any copy is followed by one that makes at least one, so a
    // slow machine still fills the list.
    int made = 0;
    // The time is checked before a copy, not during it, so the last one may overrun: with 3 ms
    // copies and an 8 ms budget, copies start at 0, 3 and 6 ms and the frame spends 9 ms.
    while (!pending_.empty() && (!used() || (starved_ && made == 0))) {
        // What the player sees first; the rest in list order.
        auto next = std::find_if(pending_.begin(), pending_.end(), [](const Pending& p) { return OnScreen(p); });
        if (next == pending_.end()) next = pending_.begin();
        Fill(*next);  // a missing picture keeps its placeholder
        // Erasing invalidates deque iterators, so the next picture is searched for afresh on each
        // pass, which also follows scrolling.
        pending_.erase(next);
        ++made;
    }
    starved_ = made == 0;
    if (pending_.empty()) {
        char line[120];
        std::snprintf(line, sizeof line, "LoadResourTu: every picture shown after %.3f s in %lld frames",
                      std::chrono::duration<double>(Clock::now() - fillStart_).count(), static_cast<long long>(fillFrames_));
        engine::Log::Info(line);
    }
}

// Corners 0 and 2 are taken as the low and high ends, compared in screen pixels. On a screen 1080
// wide, a button from 1000 to 1200 counts as visible and one starting at 1080 does not.
bool LoadResourTu::OnScreen(const Pending& p) {
    if (!p.image || !p.image->isActiveAndEnabled()) return false;
    engine::Vec3 c[4];
    p.image->transform().GetWorldCorners(c);
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    return c[2].x > 0 && c[0].x < w && c[2].y > 0 && c[0].y < h;
}

void LoadResourTu::FinishPictures() {
    AddGroups(MaxLevel);
    // Entries are removed even when Fill fails, so a missing picture can't keep this loop running.
    while (!pending_.empty()) {
        Fill(pending_.front());
        pending_.pop_front();
    }
}

REGISTER_COMPONENT(LoadResourTu, FIELD(MaxLevel), FIELD(MaxLevelChild), FIELD(ImageClassPrefabs))
