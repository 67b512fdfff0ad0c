/*
 * Runs timed property animations: a Tweens factory builds a TweenCore from one function that reads
 * the start value and one that writes the property at an eased fraction, then files it in a
 * process-wide registry. Tweens::Update takes the filed tweens through delay, start, loops and
 * completion. A Tween is a handle on the shared core, so its setters and Kill act on the running
 * animation. Before a tick or a kill does anything, the owner is checked first and the guarded
 * object second. Ended cores stay listed as inactive until Update or Clear drops them.
 */
#include "platform/ui/runtime/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/ui/render/Graphic.h"
#include "platform/ui/widgets/ScrollRect.h"
#include "platform/ui/runtime/detail/Runtime.h"

namespace engine {

namespace detail {
// Shared by the registry and the handles. `active` falls once and is not raised again; `complete`
// tells an end that was reached from a plain kill, so a killed tween is inactive without being
// complete.
struct TweenCore {
    float duration = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool paused = false;
    bool started = false;
    bool active = true;
    bool complete = false;
    // Seconds spent waiting, then seconds played over all loops; `elapsed` does not include the
    // delay.
    double delayElapsed = 0, elapsed = 0;
    std::function<void()> capture;      // reads the start value
    std::function<void(float)> apply;   // sets the property at an eased fraction
    std::function<void()> onComplete, onUpdate, onKill;
    bool hasGuard = false;
    Ref<Object> guard;  // the object whose property moves
    Ref<GameObject> target;
    // Identities for the gone hook (compared only while the tween is active).
    const Object* guardPtr = nullptr;
    const GameObject* targetPtr = nullptr;
    Owner owner;  // of the callbacks
    std::string id;
};
}  // namespace detail

using detail::TweenCore;

namespace {
constexpr float kPi = 3.14159265358979f;

float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

struct Registry {
    std::vector<std::shared_ptr<TweenCore>> running;
    std::vector<std::shared_ptr<TweenCore>> pending;  // created during Update
    // Set while Update walks `running`; Make then files new tweens in `pending`, so the vector
    // being walked does not grow.
    bool updating = false;
};
Registry& TweenRegistry() {
    static Registry r;
    return r;
}

// Nothing is read or written here: `capture` waits for the first tick after the delay, which
// leaves the caller time to chain setters. A NaN or infinite duration becomes 0, and such a tween
// ends on its first tick past the delay.
Tween Make(Owner owner, float duration, Object* guard, GameObject* target, std::function<void()> capture, std::function<void(float)> apply) {
    detail::EnsureRuntime();
    auto c = std::make_shared<TweenCore>();
    c->owner = std::move(owner);
    c->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    if (guard) {
        c->hasGuard = true;
        c->guard = guard;
        c->guardPtr = guard;
    }
    c->target = target;
    c->targetPtr = target;
    c->capture = std::move(capture);
    c->apply = std::move(apply);
    (TweenRegistry().updating ? TweenRegistry().pending : TweenRegistry().running).push_back(c);
    return Tween(c);
}

// A tween without a guard (Float, To) counts as alive, so only its owner limits it.
bool GuardAlive(const TweenCore& c) { return !c.hasGuard || static_cast<bool>(c.guard); }

// On odd yoyo passes the fraction is mirrored before easing, so the way back retraces the same
// curve: loop 1 at local 0.25 is eased at 0.75.
void ApplyAt(TweenCore& c, int loop, float local) {
    float t = (c.loopType == LoopType::Yoyo && (loop % 2) == 1) ? 1 - local : local;
    if (c.apply) c.apply(EaseValue(c.ease, t));
}

// Writes the resting value of the last pass. Two yoyo loops end on pass 1, mirrored to fraction 0,
// which is the start value; an endless tween is put at the end of its first pass, the target
// value.
void ApplyFinal(TweenCore& c) {
    int last = c.loops < 0 ? 0 : std::max(1, c.loops) - 1;
    ApplyAt(c, last, 1);
}

// Callbacks run only while their owner lives.
void Run(const TweenCore& c, const std::function<void()>& fn, const char* what) {
    if (fn && c.owner.alive()) Guard(what, fn);
}

// The tween's target is gone: it is killed and its kill action runs (if its owner lives).
void KillForLostTarget(TweenCore& c) {
    if (!c.active) return;
    c.active = false;
    Run(c, c.onKill, "tween kill action");
}

// The owner is gone: the tween stops and nothing of it runs.
void DropForLostOwner(TweenCore& c) { c.active = false; }

// `complete` is set first so that the last update action already sees IsComplete(). `active` is
// cleared before the completion action, so a Kill from inside that action returns at once. The
// kill action does not run on a natural end.
void Finish(TweenCore& c) {
    c.complete = true;
    Run(c, c.onUpdate, "tween update action");
    // The update action may have destroyed the target (which killed the tween) or the owner.
    if (!c.active) {
        c.complete = false;
        return;
    }
    c.active = false;
    Run(c, c.onComplete, "tween completion action");
}

void Advance(TweenCore& c, double dt) {
    if (!c.active || c.paused) return;
    // The owner is tested before the target: when both are gone the tween ends silently, without
    // its kill action.
    if (!c.owner.alive()) {
        DropForLostOwner(c);
        return;
    }
    if (!GuardAlive(c)) {
        KillForLostTarget(c);
        return;
    }
    if (c.delayElapsed + Time::kEpsilon < c.delay) {
        c.delayElapsed += dt;
        if (c.delayElapsed + Time::kEpsilon < c.delay) return;
        // Time beyond the delay is played in the same tick. With a delay of 0.5 and ticks of 0.3,
        // the second tick reaches 0.6 and passes 0.1 on to `elapsed`.
        dt = std::max(0.0, c.delayElapsed - c.delay);
        c.delayElapsed = c.delay;
    }
    // The start value is read only now, so movement of the property during the delay is taken into
    // account.
    if (!c.started) {
        c.started = true;
        Run(c, c.capture, "tween start");
        // The start function may have run code that killed the tween or destroyed its object;
        // `apply` must not touch it then.
        if (!c.active || !GuardAlive(c)) return;
    }
    c.elapsed += dt;
    const double d = c.duration;
    const int loops = c.loops == 0 ? 1 : c.loops;
    // A zero duration ends here even when the loops are endless, which also keeps the divisions
    // below away from 0. The epsilon stops rounding in the summed ticks from costing an extra
    // frame.
    if (d <= 0 || (loops > 0 && c.elapsed + Time::kEpsilon >= d * loops)) {
        ApplyFinal(c);
        Finish(c);
        return;
    }
    // With d = 0.5 and 1.2 seconds elapsed, loop is 2 and local is (1.2 - 1.0) / 0.5 = 0.4. Close
    // to a boundary the epsilon can pick the next pass slightly early, making local a tiny
    // negative number; the clamp turns it into 0.
    int loop = static_cast<int>(std::floor((c.elapsed + Time::kEpsilon) / d));
    double local = (c.elapsed - loop * d) / d;
    ApplyAt(c, loop, static_cast<float>(std::clamp(local, 0.0, 1.0)));
    Run(c, c.onUpdate, "tween update action");
}

// Catmull-Rom through points, each segment parametrised over its share of the chord length.
Vec3 PathPoint(const std::vector<Vec3>& p, float e, PathType type) {
    if (p.size() == 1) return p[0];
    // Running chord length up to each point, which gives even speed across segments of unequal
    // length. `p` must hold at least one point; LocalPath puts the start position in it.
    std::vector<float> len(p.size(), 0);
    for (size_t i = 1; i < p.size(); ++i) len[i] = len[i - 1] + Vec3::Distance(p[i - 1], p[i]);
    float total = len.back();
    // All points coincide, so there is no length to divide by.
    if (total <= 0) return p.back();
    // Easings that overshoot are held at the ends of the path here, unlike the straight moves,
    // which follow them past the target.
    float at = std::clamp(e, 0.0f, 1.0f) * total;
    // Finds the first segment whose end reaches `at`. For points at 0, 3 and 4 on a line, e =
    // 0.875 gives at = 3.5, so segment 2 is chosen with u = 0.5.
    size_t seg = 1;
    while (seg + 1 < p.size() && len[seg] < at) ++seg;
    float segLen = len[seg] - len[seg - 1];
    // A segment of zero length comes from repeated points; it counts as finished.
    float u = segLen > 0 ? (at - len[seg - 1]) / segLen : 1;
    const Vec3& a = p[seg - 1];
    const Vec3& b = p[seg];
    if (type == PathType::Linear) return Vec3::Lerp(a, b, u);
    // The first and last segments lack an outer neighbour, so their own end point stands in for
    // it.
    const Vec3& p0 = seg >= 2 ? p[seg - 2] : a;
    const Vec3& p3 = seg + 1 < p.size() ? p[seg + 1] : b;
    float u2 = u * u, u3 = u2 * u;
    // One coordinate of the curve: it gives q1 at u = 0 and q2 at u = 1, so the path passes
    // through each point, while q0 and q3 only shape the bend.
    auto cr = [&](float q0, float q1, float q2, float q3) {
        return 0.5f * ((2 * q1) + (-q0 + q2) * u + (2 * q0 - 5 * q1 + 4 * q2 - q3) * u2 + (-q0 + 3 * q1 - 3 * q2 + q3) * u3);
    };
    return {cr(p0.x, a.x, b.x, p3.x), cr(p0.y, a.y, b.y, p3.y), cr(p0.z, a.z, b.z, p3.z)};
}

template <class V>
V LerpU(V a, V b, float t) { return a + (b - a) * t; }  // unclamped (back and elastic overshoot)

// Alpha is blended along with the colour, and no channel is clamped, so an overshooting ease can
// leave the range of the two colours.
engine::Color LerpColor(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

// The input is clamped but the result is not: Back and Elastic leave 0..1 on the way, for example
// OutBack gives about 1.088 at t = 0.5.
float EaseValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Both ends are returned exactly, because some formulas miss them: InExpo would give 2^-10,
    // about 0.001, at t = 0.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = 1.70158f, s2 = s * 1.525f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo: return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InBack: return (s + 1) * t * t * t - s * t * t;
        case Ease::OutBack: return 1 + (s + 1) * std::pow(t - 1, 3.0f) + s * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((s2 + 1) * 2 * t - s2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((s2 + 1) * (t * 2 - 2) + s2) + 2) / 2;
        case Ease::InElastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
        case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::InOutElastic: {
            const float c5 = (2 * kPi) / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        }
        // The In form is the Out form turned round in both time and value; InOut plays each at
        // half size. InOutBounce at 0.25 is (1 - 0.7656) / 2, about 0.117.
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // A value without a case above moves linearly.
    return t;
}

// ---- handle ----

Tween& Tween::SetEase(Ease e) { if (core_) core_->ease = e; return *this; }
// Like the other setters, does nothing on an empty handle. Negative and non-finite delays become
// 0.
Tween& Tween::SetDelay(float s) { if (core_) core_->delay = std::isfinite(s) ? std::max(0.0f, s) : 0.0f; return *this; }
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (core_) {
        // A negative count of any size means endless and is stored as -1; 0 is raised to 1, one
        // pass.
        core_->loops = loops < 0 ? -1 : std::max(1, loops);
        core_->loopType = type;
    }
    return *this;
}
Tween& Tween::SetUpdate(bool unscaled) { if (core_) core_->unscaled = unscaled; return *this; }
Tween& Tween::SetId(std::string id) { if (core_) core_->id = std::move(id); return *this; }
// Sets the object that KillAll and CountOf look for. A tween that already guards an object keeps
// that guard; one without (Float, To) also takes `t` as its guard and from then on ends with it.
// Null only clears the target.
Tween& Tween::SetTarget(GameObject* t) {
    if (core_) {
        core_->target = t;
        core_->targetPtr = t;
        if (t && !core_->hasGuard) {
            core_->hasGuard = true;
            core_->guard = t;
            core_->guardPtr = t;
        }
    }
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) { if (core_) core_->onComplete = std::move(fn); return *this; }
Tween& Tween::OnUpdate(std::function<void()> fn) { if (core_) core_->onUpdate = std::move(fn); return *this; }
Tween& Tween::OnKill(std::function<void()> fn) { if (core_) core_->onKill = std::move(fn); return *this; }

// Without `complete` the property stays where it is and only the kill action runs. With it, the
// final value is written, then the completion action and the kill action run in that order; the
// update action does not.
void Tween::Kill(bool complete) {
    if (!core_ || !core_->active) return;
    auto c = core_;  // keep alive through the actions
    if (!c->owner.alive()) {
        DropForLostOwner(*c);
        return;
    }
    if (!GuardAlive(*c)) {
        KillForLostTarget(*c);
        return;
    }
    if (complete) {
        // A tween killed before its first tick has not read its start value, yet the final value
        // can depend on it: an even yoyo ends there, and LocalPath would have no points.
        if (!c->started) {
            c->started = true;
            Run(*c, c->capture, "tween start");
        }
        ApplyFinal(*c);
        // Cleared before the action runs, so that a nested Kill on the same tween does nothing.
        c->active = false;
        c->complete = true;
        Run(*c, c->onComplete, "tween completion action");
    }
    c->active = false;
    Run(*c, c->onKill, "tween kill action");
}

void Tween::Pause() { if (core_) core_->paused = true; }
void Tween::Play() { if (core_) core_->paused = false; }
// Tests the guard and owner directly, so it turns false as soon as either is gone, without waiting
// for the next tick.
bool Tween::IsActive() const { return core_ && core_->active && GuardAlive(*core_) && core_->owner.alive(); }
// Also true while the tween waits out its delay.
bool Tween::IsPlaying() const { return IsActive() && !core_->paused; }
bool Tween::IsComplete() const { return core_ && core_->complete; }
float Tween::Duration() const { return core_ ? core_->duration : 0; }
float Tween::Elapsed() const { return core_ ? static_cast<float>(core_->elapsed) : 0; }
// A tween without duration has no passes to divide by and counts 1 once complete. Otherwise
// `elapsed` can run past the end by the rest of the last tick, hence the cap: duration 0.5, two
// loops and 1.6 elapsed give 3, returned as 2.
int Tween::CompletedLoops() const {
    if (!core_ || core_->duration <= 0) return core_ && core_->complete ? 1 : 0;
    int n = static_cast<int>(std::floor((core_->elapsed + Time::kEpsilon) / core_->duration));
    return core_->loops > 0 ? std::min(n, core_->loops) : n;
}

// ---- factories ----

Tween Tweens::Move(Owner owner, Transform& t, Vec3 to, float d) {
    // The functions keep a plain pointer to the object. It is also passed as the guard, which
    // Advance and Kill test before calling either function.
    GameObject* go = t.gameObject();
    // Written by the start function and read by the apply function, so both must share one value
    // on the heap.
    auto from = std::make_shared<Vec3>();
    return Make(std::move(owner), d, go, go, [go, from] { *from = go->transform().position(); },
                [go, from, to](float e) { go->transform().SetPosition(LerpU(*from, to, e)); });
}

Tween Tweens::LocalMove(Owner owner, Transform& t, Vec3 to, float d) {
    GameObject* go = t.gameObject();
    auto from = std::make_shared<Vec3>();
    return Make(std::move(owner), d, go, go, [go, from] { *from = go->transform().localPosition(); },
                [go, from, to](float e) { go->transform().SetLocalPosition(LerpU(*from, to, e)); });
}

// Only x is animated: the position is read afresh on each tick and y and z are written back as
// found, so a LocalMoveY can run on the same object at the same time.
Tween Tweens::LocalMoveX(Owner owner, Transform& t, float x, float d) {
    GameObject* go = t.gameObject();
    auto from = std::make_shared<float>();
    return Make(std::move(owner), d, go, go, [go, from] { *from = go->transform().localPosition().x; },
                [go, from, x](float e) {
                    Vec3 p = go->transform().localPosition();
                    p.x = *from + (x - *from) * e;
                    go->transform().SetLocalPosition(p);
                });
}

Tween Tweens::LocalMoveY(Owner owner, Transform& t, float y, float d) {
    GameObject* go = t.gameObject();
    auto from = std::make_shared<float>();
    return Make(std::move(owner), d, go, go, [go, from] { *from = go->transform().localPosition().y; },
                [go, from, y](float e) {
                    Vec3 p = go->transform().localPosition();
                    p.y = *from + (y - *from) * e;
                    go->transform().SetLocalPosition(p);
                });
}

Tween Tweens::AnchoredMove(Owner owner, Transform& t, Vec2 to, float d) {
    GameObject* go = t.gameObject();
    auto from = std::make_shared<Vec2>();
    return Make(std::move(owner), d, go, go, [go, from] { *from = go->transform().anchoredPosition(); },
                [go, from, to](float e) { go->transform().SetAnchoredPosition(LerpU(*from, to, e)); });
}

// Changes x alone in the same read-and-write-back way, so that it combines with AnchoredMoveY.
Tween Tweens::AnchoredMoveX(Owner owner, Transform& t, float x, float d) {
    GameObject* go = t.gameObject();
    auto from = std::make_shared<float>();
    return Make(std::move(owner), d, go, go, [go, from] { *from = go->transform().anchoredPosition().x; },
                [go, from, x](float e) {
                    Vec2 p = go->transform().anchoredPosition();
                    p.x = *from + (x - *from) * e;
                    go->transform().SetAnchoredPosition(p);
                });
}

Tween Tweens::AnchoredMoveY(Owner owner, Transform& t, float y, float d) {
    GameObject* go = t.gameObject();
    auto from = std::make_shared<float>();
    return Make(std::move(owner), d, go, go, [go, from] { *from = go->transform().anchoredPosition().y; },
                [go, from, y](float e) {
                    Vec2 p = go->transform().anchoredPosition();
                    p.y = *from + (y - *from) * e;
                    go->transform().SetAnchoredPosition(p);
                });
}

// The object's local position at the start becomes the first point, so two given points make a
// path of two segments. The duration covers the whole path, shared out by chord length.
Tween Tweens::LocalPath(Owner owner, Transform& t, std::vector<Vec3> points, float d, PathType type) {
    GameObject* go = t.gameObject();
    auto path = std::make_shared<std::vector<Vec3>>();
    return Make(std::move(owner), d, go, go,
                [go, path, points = std::move(points)] {
                    path->clear();
                    path->push_back(go->transform().localPosition());
                    path->insert(path->end(), points.begin(), points.end());
                },
                [go, path, type](float e) { go->transform().SetLocalPosition(PathPoint(*path, e, type)); });
}

Tween Tweens::Scale(Owner owner, Transform& t, Vec3 to, float d) {
    GameObject* go = t.gameObject();
    auto from = std::make_shared<Vec3>();
    return Make(std::move(owner), d, go, go, [go, from] { *from = go->transform().localScale(); },
                [go, from, to](float e) { go->transform().SetLocalScale(LerpU(*from, to, e)); });
}

Tween Tweens::Scale(Owner owner, Transform& t, float u, float d) { return Scale(std::move(owner), t, Vec3{u, u, u}, d); }

// Interpolates the plain number and does not look for the shorter way round: from 350 to 10 it
// turns back through 180.
Tween Tweens::Rotate(Owner owner, Transform& t, float z, float d) {
    GameObject* go = t.gameObject();
    auto from = std::make_shared<float>();
    return Make(std::move(owner), d, go, go, [go, from] { *from = go->transform().localRotationZ(); },
                [go, from, z](float e) { go->transform().SetLocalRotationZ(*from + (z - *from) * e); });
}

// The guard is the graphic, while the target is its GameObject: the tween ends when the component
// goes, and KillAll still finds it through the object.
Tween Tweens::Color(Owner owner, Graphic& g, engine::Color to, float d) {
    Graphic* gp = &g;
    auto from = std::make_shared<engine::Color>();
    return Make(std::move(owner), d, gp, g.gameObject(), [gp, from] { *from = gp->color; },
                [gp, from, to](float e) { gp->color = LerpColor(*from, to, e); });
}

// Writes alpha only and leaves the other channels to others. A Color tween on the same graphic
// writes alpha too, so the one that ticks later wins.
Tween Tweens::Fade(Owner owner, Graphic& g, float alpha, float d) {
    Graphic* gp = &g;
    auto from = std::make_shared<float>();
    return Make(std::move(owner), d, gp, g.gameObject(), [gp, from] { *from = gp->color.a; },
                [gp, from, alpha](float e) { gp->color.a = *from + (alpha - *from) * e; });
}

// Guarded by the scroll rect itself, as are the two single-axis forms below; those go through
// their own getter and setter and leave the other axis out.
Tween Tweens::NormalizedPos(Owner owner, ScrollRect& s, Vec2 to, float d) {
    ScrollRect* sp = &s;
    auto from = std::make_shared<Vec2>();
    return Make(std::move(owner), d, sp, s.gameObject(), [sp, from] { *from = sp->normalizedPosition(); },
                [sp, from, to](float e) { sp->SetNormalizedPosition(LerpU(*from, to, e)); });
}

Tween Tweens::HorizontalNormalizedPos(Owner owner, ScrollRect& s, float to, float d) {
    ScrollRect* sp = &s;
    auto from = std::make_shared<float>();
    return Make(std::move(owner), d, sp, s.gameObject(), [sp, from] { *from = sp->horizontalNormalizedPosition(); },
                [sp, from, to](float e) { sp->SetHorizontalNormalizedPosition(*from + (to - *from) * e); });
}

Tween Tweens::VerticalNormalizedPos(Owner owner, ScrollRect& s, float to, float d) {
    ScrollRect* sp = &s;
    auto from = std::make_shared<float>();
    return Make(std::move(owner), d, sp, s.gameObject(), [sp, from] { *from = sp->verticalNormalizedPosition(); },
                [sp, from, to](float e) { sp->SetVerticalNormalizedPosition(*from + (to - *from) * e); });
}

// With no guard or target it lives as long as its owner, and KillAll cannot find it unless
// SetTarget is called. The start is given, so there is nothing to capture.
Tween Tweens::Float(Owner owner, float from, float to, float d, std::function<void(float)> setter) {
    return Make(std::move(owner), d, nullptr, nullptr, {}, [from, to, setter = std::move(setter)](float e) {
        if (setter) setter(from + (to - from) * e);
    });
}

// Unlike Float, the start comes from `getter` on the first tick after the delay; without a getter
// it is 0.
Tween Tweens::To(Owner owner, std::function<float()> getter, std::function<void(float)> setter, float to, float d) {
    auto from = std::make_shared<float>();
    return Make(std::move(owner), d, nullptr, nullptr, [from, getter = std::move(getter)] { *from = getter ? getter() : 0.0f; },
                [from, to, setter = std::move(setter)](float e) {
                    if (setter) setter(*from + (to - *from) * e);
                });
}

// ---- registry ----

namespace {
template <class Pred>
int KillWhere(Pred pred, bool complete) {
    // Matches are gathered before any is killed, because kill and completion actions may create or
    // clear tweens and so change the lists. The result counts the matches, including one that an
    // earlier action ended meanwhile.
    std::vector<std::shared_ptr<TweenCore>> hit;
    for (auto* list : {&TweenRegistry().running, &TweenRegistry().pending})
        for (auto& c : *list)
            if (c->active && pred(*c)) hit.push_back(c);
    for (auto& c : hit) Tween(c).Kill(complete);
    return static_cast<int>(hit.size());
}
}  // namespace

int Tweens::KillAll(GameObject* target, bool complete) {
    // A null target would otherwise match the tweens that have none.
    if (!target) return 0;
    return KillWhere([target](const TweenCore& c) { return c.target.get() == target; }, complete);
}

int Tweens::Kill(const std::string& id, bool complete) {
    // Tweens have an empty id by default, so an empty argument matches nothing instead of all of
    // those.
    return KillWhere([&id](const TweenCore& c) { return !id.empty() && c.id == id; }, complete);
}

int Tweens::KillEverything(bool complete) {
    return KillWhere([](const TweenCore&) { return true; }, complete);
}

// Paused and delayed tweens count. The tests are needed because ended tweens stay listed until
// Update removes them.
int Tweens::ActiveCount() {
    int n = 0;
    for (auto* list : {&TweenRegistry().running, &TweenRegistry().pending})
        for (auto& c : *list)
            if (c->active && GuardAlive(*c) && c->owner.alive()) ++n;
    return n;
}

// Leaves out paused and endless tweens and those still in their delay; one without a delay counts
// even before its first tick.
bool Tweens::AnyFinitePlaying() {
    for (auto* list : {&TweenRegistry().running, &TweenRegistry().pending})
        for (auto& c : *list)
            if (c->active && !c->paused && c->loops >= 0 && c->delayElapsed + Time::kEpsilon >= c->delay &&
                GuardAlive(*c) && c->owner.alive())
                return true;
    return false;
}

// `gone` is only compared by address. Matches are collected first since kill actions can change
// the lists, and a tween whose owner is gone too is dropped without its kill action.
void Tweens::OnObjectGone(const Object& gone) {
    std::vector<std::shared_ptr<TweenCore>> hit;
    for (auto* list : {&TweenRegistry().running, &TweenRegistry().pending})
        for (auto& c : *list)
            if (c->active && (c->guardPtr == &gone || c->targetPtr == &gone || c->owner.ownedBy(gone)))
                hit.push_back(c);
    for (auto& c : hit) {
        if (!c->active) continue;  // an earlier kill action ended it
        if (!c->owner.alive()) DropForLostOwner(*c);
        else if (c->guardPtr == &gone || c->targetPtr == &gone) KillForLostTarget(*c);
    }
}

int Tweens::CountOf(GameObject* target) {
    int n = 0;
    for (auto* list : {&TweenRegistry().running, &TweenRegistry().pending})
        for (auto& c : *list)
            if (c->active && GuardAlive(*c) && target && c->target.get() == target) ++n;
    return n;
}

void Tweens::Update(float dt, float unscaledDt) {
    auto& r = TweenRegistry();
    // An action that calls Update again would advance tweens twice and disturb the walk.
    if (r.updating) return;
    r.updating = true;
    // Index loop: actions may append to `pending` but never to `running`.
    for (size_t i = 0; i < r.running.size(); ++i) {
        // A copy, so the core outlives its own tick even if an action calls Clear and empties the
        // list.
        auto c = r.running[i];
        Advance(*c, c->unscaled ? unscaledDt : dt);
    }
    r.updating = false;
    // Kills only mark a tween, so removal waits until the walk is over.
    std::erase_if(r.running, [](const std::shared_ptr<TweenCore>& c) { return !c->active; });
    // Tweens created during this update join now and get their first tick in the next one. One
    // killed while pending joins too, is skipped by Advance and is then erased.
    for (auto& c : r.pending) r.running.push_back(std::move(c));
    r.pending.clear();
}

// Ends everything without running any action. The cores are marked first because handles may still
// hold them and would otherwise report them as active.
void Tweens::Clear() {
    for (auto* list : {&TweenRegistry().running, &TweenRegistry().pending})
        for (auto& c : *list) c->active = false;
    TweenRegistry().running.clear();
    TweenRegistry().pending.clear();
}

}  // namespace engine
