#pragma once
// The attribution component: turns the vendor's answer into an AttributionInfo and hands it once
// per run to the registered listener, at the first moment both exist, recording "attr_on".
#include <memory>
#include <optional>
#include <string>

#include "ad_sdk/attribution/AttributionInfo.h"
#include "platform/core/Owner.h"
#include "ad_sdk/front/LumenSDKConfig.h"

namespace engine {
class Component;
}

namespace LumenSDKNS {

class AttributionHelper {
public:
    virtual ~AttributionHelper() = default;

    std::optional<AttributionInfo> info;
    AttributionInfoListener attributionInfoDelegate;
    engine::Owner attributionInfoOwner;
    bool hasCall = false;

    virtual std::string getAttrName() = 0;
    virtual std::string getAttrVersion() = 0;
    virtual void update() {}
    virtual void InnerInit(engine::Component* component, LumenSDKConfigPtr config) = 0;
    virtual std::string GetAttributionDeviceId() = 0;

    void Init(engine::Component* component, LumenSDKConfigPtr config) { InnerInit(component, std::move(config)); }
    void SetAttributionInfoListener(engine::Owner owner, AttributionInfoListener listener);
    const std::optional<AttributionInfo>& GetAttributionInfo() const { return info; }
    void CallOnce();

    static AttributionHelper* GetInstance();
    // Forgets the answer, the listener and the delivery (engine shutdown, tests).
    static void Reset();
};

class AttributionFactory {
public:
    static AttributionHelper* Build();
};

}  // namespace LumenSDKNS
