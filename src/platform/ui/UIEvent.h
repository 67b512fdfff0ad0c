#pragma once
// A listener list (a button's onClick, a slider's onValueChanged). Listeners are removed by the
// id AddListener returns; listeners added or removed while invoking take effect next time.
// What escapes a listener is logged and the others still run.
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    int AddListener(Listener fn) {
        listeners_.push_back({++nextId_, std::move(fn)});
        return nextId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    void Invoke(Args... args) {
        auto copy = listeners_;
        for (auto& e : copy)
            if (e.fn) Guard("UI event listener", [&] { e.fn(args...); });
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 0;
};

}  // namespace engine
