/*
 * Keeps a handler list per event type and a queue of posted events. SendEvent() calls the handlers
 * at once, while PostEvent() only queues and the owner drains the queue with GetEvent(). The lock
 * covers the queue alone, so another thread may post, but AddEvent(), RemoveEvent() and
 * SendEvent() must stay on one thread.
 */
#include "framework/scenes/EventLoop.h"

#include <algorithm>

#include "framework/log/VorelleFrameworkLog.h"

namespace Vorelle {

EventLoop::Entry* EventLoop::Find(std::type_index type) {
    for (auto& e : m_funArr)
        if (e.type == type) return &e;
    return nullptr;
}

void EventLoop::AddEvent(std::type_index type, EventHandler handler) {
    if (Entry* e = Find(type)) {
        // A new list replaces the old one instead of growing it, so a SendEvent() already walking
        // the old list is undisturbed.
        auto list = std::make_shared<HandlerList>(*e->handlers);
        list->push_back(std::move(handler));
        e->handlers = std::move(list);
    } else {
        m_funArr.push_back(Entry{type, std::make_shared<const HandlerList>(HandlerList{std::move(handler)})});
    }
}

void EventLoop::RemoveEvent(std::type_index type, const EventHandler& handler) {
    Entry* e = Find(type);
    if (!e) return;
    const HandlerList& cur = *e->handlers;
    auto it = std::find(cur.rbegin(), cur.rend(), handler);
    if (it == cur.rend()) return;
    auto list = std::make_shared<HandlerList>(cur);
    // The search ran from the back, so the latest duplicate goes: removing A from A, B, A gives
    // distance 3, index 2.
    list->erase(list->begin() + (std::distance(it, cur.rend()) - 1));
    if (list->empty()) {
        m_funArr.erase(m_funArr.begin() + (e - m_funArr.data()));
    } else {
        e->handlers = std::move(list);
    }
}

void EventLoop::PostEvent(std::shared_ptr<BaseEvent> ev) {
    if (!ev) {
        // A queued null would read as "queue empty" and stall the events behind it.
        VorelleFrameworkLog::Error("PostEvent: null event ignored");
        return;
    }
    size_t size;
    {
        std::lock_guard lock(m_lock);
        queEvent.push_back(std::move(ev));
        size = queEvent.size();
    }
    // Only a warning: the event is already queued. It is logged outside the lock, so a slow sink
    // does not hold up the queue.
    if (size >= kFullWarning) VorelleFrameworkLog::Warning("EventQue is Full");
}

std::shared_ptr<BaseEvent> EventLoop::GetEvent() {
    std::lock_guard lock(m_lock);
    if (queEvent.empty()) return nullptr;
    auto ev = std::move(queEvent.front());
    queEvent.pop_front();
    return ev;
}

size_t EventLoop::QueuedCount() const {
    std::lock_guard lock(m_lock);
    return queEvent.size();
}

void EventLoop::SendEvent(BaseEvent& ev) {
    Entry* e = Find(typeid(ev));
    if (!e) return;
    // A handler may add or remove events, which can move or erase the entry, so e must not be used
    // past this line.
    std::shared_ptr<const HandlerList> handlers = e->handlers;  // the list as it is now
    for (const EventHandler& h : *handlers) {
        // A failing handler ends the dispatch; the ones after it are not called.
        try {
            h(ev);
        } catch (const VorelleFrameworkException&) {
            throw;
        } catch (...) {
            throw VorelleFrameworkException("SendEvent Exception", std::current_exception());
        }
    }
}

}  // namespace Vorelle
