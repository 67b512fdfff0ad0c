#pragma once
// Tweens: a property moves from its value when the tween starts to a target over a duration,
// shaped by an ease, driven once per frame on game time (the late phase, after tasks).
//
//   engine::Tween t = engine::Tweens::LocalMove(this, piece->transform(), {230, 0, 0}, 0.2f)
//                         .SetEase(engine::Ease::OutBounce)
//                         .OnComplete([] { ... });
//   t.Kill();          // stop where it is, no completion action
//   t.Kill(true);      // jump to the end value and run the completion action
//
// Rules:
// - The start value is read when the tween starts (its first update after the delay).
// - A tween created before the tween phase of a frame advances by that frame's delta; one created
//   inside the tween phase (a completion action) starts with the next frame.
// - Time is counted in double seconds; a tween completes in the first frame whose accumulated
//   time reaches its duration (within Time::kEpsilon).
// - Loops: count (-1 = forever); Restart jumps back to the start value each loop, Yoyo plays
//   every other loop backwards. The completion action runs after the last loop.
// - Owner and target. A tween and its callbacks (OnComplete, OnUpdate, OnKill) belong to the
//   owner it is made with (a component passes itself).
//   * Owner destroyed: the tween stops and none of its callbacks runs, then or later.
//   * Target (the moved object or component, or SetTarget's object) destroyed: the tween is
//     killed as the destruction takes effect; its OnKill runs (the owner living), its OnComplete
//     never does. So a completion that restores state (a status flag, a counter) must also be
//     given as the kill action when the target can die first.
//   * Kill() runs OnKill; Kill(true) runs OnComplete, then OnKill; a natural end runs OnComplete.
// - The default ease is OutQuad.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Owner.h"

namespace engine {

class Graphic;
class ScrollRect;

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// The eased fraction at t in [0, 1] (t is clamped); 0 -> 0 and 1 -> 1 for every ease.
float EaseValue(Ease ease, float t);

enum class LoopType { Restart, Yoyo };
enum class PathType { Linear, CatmullRom };

namespace detail { struct TweenCore; }

// A handle on a tween; copies share it. Empty handles ignore every call.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> c) : core_(std::move(c)) {}

    Tween& SetEase(Ease e);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetUpdate(bool unscaledTime);
    Tween& SetId(std::string id);
    // Ties the tween to an object: it stops when the object is destroyed, KillAll(object) finds it.
    Tween& SetTarget(GameObject* target);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);

    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    // Holds a tween (running or finished); compare IsActive for running.
    explicit operator bool() const { return core_ != nullptr; }
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    float Duration() const;
    float Elapsed() const;  // seconds played, delay excluded
    int CompletedLoops() const;
    bool operator==(const Tween& o) const { return core_ == o.core_; }

private:
    std::shared_ptr<detail::TweenCore> core_;
};

class Tweens {
public:
    static Tween Move(Owner owner, Transform& t, Vec3 to, float duration);  // world position
    static Tween LocalMove(Owner owner, Transform& t, Vec3 to, float duration);
    static Tween LocalMoveX(Owner owner, Transform& t, float x, float duration);
    static Tween LocalMoveY(Owner owner, Transform& t, float y, float duration);
    static Tween AnchoredMove(Owner owner, Transform& t, Vec2 to, float duration);
    static Tween AnchoredMoveX(Owner owner, Transform& t, float x, float duration);
    static Tween AnchoredMoveY(Owner owner, Transform& t, float y, float duration);
    // From the current local position through `points` (local positions).
    static Tween LocalPath(Owner owner, Transform& t, std::vector<Vec3> points, float duration, PathType type = PathType::Linear);
    static Tween Scale(Owner owner, Transform& t, Vec3 to, float duration);
    static Tween Scale(Owner owner, Transform& t, float uniform, float duration);
    static Tween Rotate(Owner owner, Transform& t, float zDegrees, float duration);  // local rotation about z
    static Tween Color(Owner owner, Graphic& g, engine::Color to, float duration);
    static Tween Fade(Owner owner, Graphic& g, float alpha, float duration);
    static Tween NormalizedPos(Owner owner, ScrollRect& s, Vec2 to, float duration);
    static Tween HorizontalNormalizedPos(Owner owner, ScrollRect& s, float to, float duration);
    static Tween VerticalNormalizedPos(Owner owner, ScrollRect& s, float to, float duration);
    // A value from `from` to `to`; `setter` receives each step.
    static Tween Float(Owner owner, float from, float to, float duration, std::function<void(float)> setter);
    static Tween To(Owner owner, std::function<float()> getter, std::function<void(float)> setter, float to, float duration);

    // Kills every tween of `target` (set by the factories above or SetTarget); returns how many.
    static int KillAll(GameObject* target, bool complete = false);
    static int Kill(const std::string& id, bool complete = false);
    static int KillEverything(bool complete = false);
    static int ActiveCount();
    // True while a tween with an end plays past its delay (endless loops do not count: the idle
    // frame rate may draw those).
    static bool AnyFinitePlaying();
    static int CountOf(GameObject* target);

    // Engine use: an object's destruction took effect (kills its tweens, drops its owned ones).
    static void OnObjectGone(const Object& gone);
    // Engine use: advances every tween (the late phase).
    static void Update(float deltaTime, float unscaledDeltaTime);
    // Drops every tween without running any action (engine shutdown, tests).
    static void Clear();
};

}  // namespace engine
