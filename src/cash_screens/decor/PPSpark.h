#pragma once
// The shine stripe over a cash cell: every spark on a board sweeps the same horizontal band (the
// board places it under a marker that clips it), from Leftx to RightX in `time` seconds, for ever.
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/runtime/Tween.h"

class PPSpark : public engine::Component {
public:
    float Leftx = -1080;
    float RightX = 2160;
    float time = 5;

    // Starts the sweep; called by the board once the spark sits under its marker.
    void WaitTime();
    // A spark placed under a hidden marker misses the board's call: it starts once shown.
    void Start() override;
    void OnMessage(const std::string& method, const std::string& arg) override;
    void OnDestroy() override;

    const engine::Tween& tween() const { return tween_; }

private:
    engine::Tween tween_;
};
