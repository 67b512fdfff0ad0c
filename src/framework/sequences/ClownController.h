#pragma once
// The scene's starter and disposer of posted actions and sequences. Each game scene creates one in
// Init (Instance) and clears Instance when it is destroyed. Per frame it walks a copy of its list:
// an entry not started is started (InnerRun); a completed entry (also one that completed on the
// spot) leaves the list and is destroyed.
#include <memory>
#include <vector>

#include "framework/sequences/Clown.h"

namespace Vorelle {

class IClownController {
public:
    virtual ~IClownController() = default;
    virtual bool IsEmpty() const = 0;
    virtual void PostClown(const SceneRef<IClown>& action) = 0;
};

class ClownController : public SceneObject, public IClownController {
public:
    static SceneRef<ClownController> Instance;

    void Update() override;
    bool IsEmpty() const override { return clownList.empty(); }
    // An entry that is not a framework action (no InnerRun/Destroy) is logged and not posted.
    void PostClown(const SceneRef<IClown>& action) override;
    void RemoveClown(const IClown* action);
    size_t Count() const { return clownList.size(); }

private:
    std::vector<SceneRef<IClown>> clownList;
};

}  // namespace Vorelle
