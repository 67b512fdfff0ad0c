#pragma once
#include <functional>
#include <optional>
#include <typeindex>

#include "framework/scenes/EventLoop.h"

// A handler for the ad layer's "video watched" event on the current scene, added by Add and
// removed by Remove (or when the owner forgets to, at destruction). Does nothing while no event
// class is installed.
class AdEventSubscription {
public:
    AdEventSubscription() = default;
    AdEventSubscription(const AdEventSubscription&) = delete;
    AdEventSubscription& operator=(const AdEventSubscription&) = delete;
    ~AdEventSubscription() { Remove(); }

    void Add(const void* owner, std::function<void()> handler);
    void Remove();

private:
    std::optional<std::type_index> type_;
    Vorelle::EventHandler handler_;
    Vorelle::IEventOperation* scene_ = nullptr;
};
