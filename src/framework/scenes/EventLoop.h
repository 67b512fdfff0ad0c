#pragma once
// The per-scene event loop: handlers registered by event class, and a queue of posted events that
// the scene delivers in its Update after the scene objects.
//
// - Delivery is by the event's exact class: a handler for BaseEvent never sees a TimeEvent.
// - SendEvent calls the handlers of that class in the order they were added, on the calling thread,
//   over the list as it was when the send began (a handler added or removed meanwhile takes effect
//   from the next send). A handler error stops the rest and propagates: VorelleFrameworkException
//   unchanged, anything else wrapped in one with the message "SendEvent Exception".
// - PostEvent and GetEvent lock the loop, so any thread may post; the rest is main thread only.
//   At 100 or more queued events each post writes the framework warning "EventQue is Full";
//   nothing is dropped.
// - A handler is identified by its target object and method: removal presents the same pair again
//   and removes the most recently added equal registration.
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "framework/util/TypeName.h"
#include "framework/log/VorelleFrameworkException.h"

namespace Vorelle {

class BaseEvent {
public:
    virtual ~BaseEvent() = default;
};

class EventHandler {
public:
    using Fn = std::function<void(BaseEvent&)>;

    EventHandler() = default;

    // A member function of `target` taking the event (BaseEvent& or a derived class, const or not).
    // `name` is the method's name as written, for the memory report ("&Cls::OnTime" is accepted).
    template <class C, class Arg>
    static EventHandler Bind(C* target, void (C::*method)(Arg), std::string_view name = "") {
        using E = std::remove_cvref_t<Arg>;
        static_assert(std::is_base_of_v<BaseEvent, E>, "a handler takes an event");
        EventHandler h;
        h.m_target = target;
        h.m_targetType = TargetTypeName(target);
        h.m_method = MethodName(name);
        h.m_methodType = typeid(method);
        static_assert(sizeof(method) <= sizeof(h.m_methodKey));
        std::memcpy(h.m_methodKey.data(), &method, sizeof(method));
        h.m_fn = [target, method](BaseEvent& ev) {
            if constexpr (std::is_same_v<E, BaseEvent>) {
                (target->*method)(ev);
            } else {
                auto* typed = dynamic_cast<E*>(&ev);
                if (!typed) throw VorelleFrameworkException("Event handler " + FullTypeName(typeid(E)) +
                                                            " received " + FullTypeName(typeid(ev)));
                (target->*method)(*typed);
            }
        };
        return h;
    }

    // Any callable, identified by `target` and `name` (a lambda registered by a component).
    template <class C>
    static EventHandler Bind(C* target, std::string_view name, Fn fn) {
        EventHandler h;
        h.m_target = target;
        h.m_targetType = TargetTypeName(target);
        h.m_method = MethodName(name);
        h.m_fn = std::move(fn);
        return h;
    }

    // A free function, identified by its address.
    static EventHandler Bind(void (*fn)(BaseEvent&), std::string_view name = "") {
        EventHandler h;
        h.m_method = MethodName(name);
        h.m_methodType = typeid(fn);
        std::memcpy(h.m_methodKey.data(), &fn, sizeof(fn));
        h.m_fn = fn;
        return h;
    }

    void operator()(BaseEvent& ev) const { if (m_fn) m_fn(ev); }
    bool operator==(const EventHandler& o) const {
        if (m_target != o.m_target || m_methodType != o.m_methodType) return false;
        if (m_methodType == typeid(void)) return m_method == o.m_method;
        return m_methodKey == o.m_methodKey;
    }

    const void* Target() const { return m_target; }
    const std::string& TargetTypeName() const { return m_targetType; }
    const std::string& MethodName() const { return m_method; }

private:
    template <class C>
    static std::string TargetTypeName(C* target) {
        if (!target) return {};
        if constexpr (std::is_polymorphic_v<C>) return FullTypeName(typeid(*target));
        else return FullTypeName(typeid(C));
    }
    static std::string MethodName(std::string_view name) {
        size_t pos = name.rfind("::");
        if (pos != std::string_view::npos) name.remove_prefix(pos + 2);
        while (!name.empty() && (name.front() == '&' || name.front() == ' ')) name.remove_prefix(1);
        return std::string(name);
    }

    Fn m_fn;
    const void* m_target = nullptr;
    std::string m_targetType;
    std::string m_method;
    std::type_index m_methodType = typeid(void);
    std::array<unsigned char, 2 * sizeof(void*)> m_methodKey{};
};

// Binds a member function with its written name: VORELLE_EVENT_HANDLER(this, &PowCtrl::OnTime).
#define VORELLE_EVENT_HANDLER(target, method) ::Vorelle::EventHandler::Bind(target, method, #method)

class IEventLoop {
public:
    virtual ~IEventLoop() = default;
    virtual void AddEvent(std::type_index type, EventHandler handler) = 0;
    virtual void RemoveEvent(std::type_index type, const EventHandler& handler) = 0;
    virtual void PostEvent(std::shared_ptr<BaseEvent> ev) = 0;
    virtual std::shared_ptr<BaseEvent> GetEvent() = 0;
    virtual void SendEvent(BaseEvent& ev) = 0;
};

class EventLoop : public IEventLoop {
public:
    using HandlerList = std::vector<EventHandler>;
    struct Entry {
        std::type_index type;
        std::shared_ptr<const HandlerList> handlers;  // replaced, never changed in place
    };

    void AddEvent(std::type_index type, EventHandler handler) override;
    void RemoveEvent(std::type_index type, const EventHandler& handler) override;
    void PostEvent(std::shared_ptr<BaseEvent> ev) override;
    std::shared_ptr<BaseEvent> GetEvent() override;
    void SendEvent(BaseEvent& ev) override;

    // Registered classes in the order they were first registered (memory report, tests).
    const std::vector<Entry>& Registry() const { return m_funArr; }
    size_t QueuedCount() const;

    static constexpr size_t kFullWarning = 100;

private:
    Entry* Find(std::type_index type);

    std::deque<std::shared_ptr<BaseEvent>> queEvent;
    mutable std::mutex m_lock;
    std::vector<Entry> m_funArr;
};

// The scene's face of its loop (GI::EventCtrl).
class IEventOperation {
public:
    virtual ~IEventOperation() = default;
    virtual void AddEvent(std::type_index type, EventHandler handler) = 0;
    virtual void RemoveEvent(std::type_index type, const EventHandler& handler) = 0;
    virtual void SendEvent(BaseEvent& ev) = 0;
    virtual void PostEvent(std::shared_ptr<BaseEvent> ev) = 0;

    template <class E>
    void AddEvent(EventHandler handler) { AddEvent(typeid(E), std::move(handler)); }
    template <class E>
    void RemoveEvent(const EventHandler& handler) { RemoveEvent(typeid(E), handler); }
    void SendEvent(const std::shared_ptr<BaseEvent>& ev) { if (ev) SendEvent(*ev); }
};

}  // namespace Vorelle
