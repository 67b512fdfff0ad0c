#pragma once
// Components of the house-ads network's on-screen parts. Internal to the vendor stand-ins.
#include <functional>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Owner.h"
#include "platform/ui/input/EventHandlers.h"
#include "platform/vendor/HouseAds.h"

namespace engine {
class Image;
class Text;
}

namespace engine::vendor {

// Calls `onClick` when tapped.
class HouseAdsTap : public Component, public IPointerClickHandler {
public:
    std::function<void()> onClick;
    Owner owner;  // of onClick: dropped unrun once it is gone
    void OnPointerClick(PointerEventData& e) override;
};

// A full-screen rewarded video or interstitial. Counts game time; a video grants its reward
// when its length has passed; an interstitial may be closed after its close delay.
class HouseAdsFullScreen : public Component {
public:
    HouseAdFormat format = HouseAdFormat::Rewarded;
    std::string unitId;
    HouseAdsSettings settings;

    void Build();
    void Update() override;
    bool canClose() const;
    // The close tap; false when it cannot close yet.
    bool Close();
    double elapsed() const { return elapsed_; }
    bool rewarded() const { return rewarded_; }

private:
    void Refresh();
    double elapsed_ = 0;
    bool rewarded_ = false;
    bool closed_ = false;
    Ref<Text> countdown_;
    Ref<Image> progress_;
    Ref<GameObject> closeButton_;
};

// The banner strip of one unit at the bottom centre; follows the network's state every frame.
class HouseAdsBanner : public Component {
public:
    std::string unitId;
    void Build();
    void Update() override;

private:
    Ref<GameObject> strip_;
    Ref<Image> background_;
    Ref<GameObject> content_;
    Ref<GameObject> placeholder_;
};

// The debugging screen: every unit with its load state.
class HouseAdsDebugger : public Component {
public:
    void Build();
    void Update() override;

private:
    Ref<Text> list_;
    std::string shown_;
};

}  // namespace engine::vendor
