#pragma once
// A listener list (a button's onClick, a slider's onValueChanged). Listeners are removed by the
// id AddListener returns; listeners added or removed while invoking take effect next time.
// What escapes a listener is logged and the others still run.
// A listener belongs to its owner: once the owner is gone the listener is dropped unrun. A
// component listening to a button passes itself:
//   button->onClick.AddListener(this, [this] { Close(); });
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Owner.h"

namespace engine {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    int AddListener(Owner owner, Listener fn) {
        std::erase_if(listeners_, [](const Entry& e) { return !e.owner.alive(); });
        listeners_.push_back({++nextId_, std::move(fn), std::move(owner)});
        return nextId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    // Listeners whose owner still lives.
    size_t listenerCount() const {
        size_t n = 0;
        for (const Entry& e : listeners_)
            if (e.owner.alive()) ++n;
        return n;
    }
    void Invoke(Args... args) {
        std::erase_if(listeners_, [](const Entry& e) { return !e.owner.alive(); });
        auto copy = listeners_;
        // An earlier listener may destroy a later one's owner: check again before each call.
        for (auto& e : copy)
            if (e.fn && e.owner.alive()) Guard("UI event listener", [&] { e.fn(args...); });
    }

private:
    struct Entry {
        int id;
        Listener fn;
        Owner owner;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 0;
};

}  // namespace engine
