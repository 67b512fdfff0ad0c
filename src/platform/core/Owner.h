#pragma once
// Who a kept callback belongs to. Every engine API that keeps a callback past the call (tweens,
// sequences, delayed calls, timers, tasks, UI listeners, frame hooks, HTTP answers, the SDKs'
// hand-offs) takes an Owner as its first parameter; once the owner is gone the callback is
// dropped unrun and its task stopped, so a callback never runs into a destroyed object and
// callers need no handle to themselves.
//
// An owner is one of:
//   - an engine object (a component or a game object): gone once it is destroyed;
//   - a shared object or token (`this` of an enable_shared_from_this class, a shared_ptr or a
//     weak_ptr): gone with its last shared_ptr;
//   - Owner::Process(): the process itself, for the few hooks that live as long as it does.
// Nothing else: a null pointer, an empty Ref, an empty token or a default-made Owner is a dead
// owner, whose callbacks never run. There is no "no owner".
//
// Threads: an object owner is read on the main thread only; code that checks an owner on another
// thread (the ad network's worker) is given a token.
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/Object.h"

namespace engine {

class Owner {
public:
    // Dead: what a field holds until it is given its owner.
    Owner() = default;
    Owner(std::nullptr_t) {}
    Owner(const Object* object) : object_(object) {
        if (object) weak_ = object->weak_from_this();
    }
    template <class T>
    Owner(const Ref<T>& ref) : Owner(static_cast<const Object*>(ref.get())) {}
    template <class T, class = std::enable_if_t<!std::is_base_of_v<Object, T>>>
    Owner(const std::weak_ptr<T>& token) : weak_(token), token_(true) {}
    template <class T, class = std::enable_if_t<!std::is_base_of_v<Object, T>>>
    Owner(const std::shared_ptr<T>& token) : weak_(token), token_(true) {}
    // A shared object (made by make_shared) passes itself: it owns while a shared_ptr holds it.
    template <class T, class = std::enable_if_t<!std::is_same_v<T, Object>>>
    Owner(const std::enable_shared_from_this<T>* self) : token_(true) {
        if (self) weak_ = self->weak_from_this();
    }

    // The process: for hooks a layer installs once and that may run until the process ends.
    // Say so by name, at the call; nothing defaults to it.
    static Owner Process() {
        Owner o;
        o.process_ = true;
        return o;
    }

    // True while the owner lives; a dead owner never lives, the process always does.
    bool alive() const {
        if (process_) return true;
        if (object_) return !weak_.expired() && !object_->destroyed();
        if (token_) return !weak_.expired();
        return false;
    }
    bool process() const { return process_; }
    // The owning engine object, while it lives (null for tokens and the process).
    const Object* object() const { return object_ && alive() ? object_ : nullptr; }
    // Keeps the owner from going while a callback of it runs (the owner may be dropped on
    // another thread meanwhile); empty when it is gone or is the process.
    std::shared_ptr<const void> pin() const { return weak_.lock(); }
    // Whether `o` is the owning object (an identity test, also once it is destroyed).
    bool ownedBy(const Object& o) const { return object_ == &o; }

private:
    std::weak_ptr<const void> weak_;
    const Object* object_ = nullptr;
    bool token_ = false;
    bool process_ = false;
};


// Wraps `fn` so that it runs only while `owner` lives: for handing a continuation to code that
// keeps it without taking an owner itself.
template <class F>
auto Owned(Owner owner, F fn) {
    return [owner = std::move(owner), fn = std::move(fn)](auto&&... args) {
        if (owner.alive()) fn(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace engine
