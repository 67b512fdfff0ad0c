#pragma once
// The picture list: MaxLevel groups of MaxLevelChild picture buttons, picture index =
// group x MaxLevelChild + position. Buttons show reduced copies of the pictures, which are made
// a few per frame on the first visit (a placeholder until then) and reused afterwards.
#include <deque>

#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/TemplateRef.h"

class LoadResourTu : public engine::Component {
public:
    static constexpr const char* kGroupTemplate = "Prefabs/Start_Class";
    // Time the first visit may spend per frame on making reduced copies.
    static constexpr double kThumbBudgetSeconds = 0.008;

    int MaxLevel = 21;
    int MaxLevelChild = 6;
    engine::TemplateRef ImageClassPrefabs{kGroupTemplate};

    void Awake() override;
    void Update() override;

    // Pictures still shown by their placeholder.
    size_t pendingPictures() const { return pending_.size(); }
    // Makes every pending copy now (tests, screenshots).
    void FinishPictures();

private:
    struct Pending {
        engine::Ref<engine::Image> image;
        int index;
        int width, height;
    };
    bool Fill(const Pending& p);
    std::deque<Pending> pending_;
};
