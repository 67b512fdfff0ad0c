#pragma once
// Who a kept callback belongs to. Every engine API that keeps a callback past the call (tweens,
// sequences, delayed calls, timers, tasks, UI listeners, frame hooks, HTTP answers) takes an
// Owner or infers one; once the owner is destroyed the callback is dropped unrun and its task
// stopped, so a callback never runs into a destroyed object and callers need no handle to
// themselves.
//
// An owner is an engine object (a component or a game object: gone once it is destroyed) or any
// shared token (gone when its last shared_ptr goes). An empty Owner means "no owner": the
// callback lives as long as whatever keeps it.
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/Object.h"

namespace engine {

class Owner {
public:
    Owner() = default;
    Owner(std::nullptr_t) {}
    Owner(const Object* object) : object_(object) {
        if (object) weak_ = object->weak_from_this();
    }
    template <class T>
    Owner(const Ref<T>& ref) : Owner(static_cast<const Object*>(ref.get())) {
        // A handle that is already empty owns nothing that lives: its callbacks never run.
        if (!ref) dead_ = true;
    }
    template <class T, class = std::enable_if_t<!std::is_base_of_v<Object, T>>>
    Owner(const std::weak_ptr<T>& token) : weak_(token), token_(true) {}
    template <class T, class = std::enable_if_t<!std::is_base_of_v<Object, T>>>
    Owner(const std::shared_ptr<T>& token) : weak_(token), token_(true) {}

    // True while the owner lives; an empty Owner is always alive.
    bool alive() const {
        if (dead_) return false;
        if (object_) return !weak_.expired() && !object_->destroyed();
        if (token_) return !weak_.expired();
        return true;
    }
    bool empty() const { return !object_ && !token_ && !dead_; }
    // The owning engine object, while it lives (null for tokens and empty owners).
    const Object* object() const { return object_ && alive() ? object_ : nullptr; }
    // Whether `o` is the owning object (an identity test, also once it is destroyed).
    bool ownedBy(const Object& o) const { return object_ == &o; }

private:
    std::weak_ptr<const void> weak_;
    const Object* object_ = nullptr;
    bool token_ = false;
    bool dead_ = false;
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
