#pragma once
// The picture list: MaxLevel groups of MaxLevelChild picture buttons, picture index =
// group x MaxLevelChild + position. Buttons show reduced copies of the pictures, made on the
// first visit within a small time budget per frame, those on screen first (a placeholder until
// then), and reused on later visits.
#include <chrono>
#include <cstdint>
#include <deque>

#include "platform/core/Object.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/resources/TemplateRef.h"

class LoadResourTu : public engine::Component {
public:
    static constexpr const char* kGroupTemplate = "Prefabs/Start_Class";
    // Time the first visit may spend per frame on making reduced copies (tests lower it to see
    // the order in which the copies come).
    static inline double thumbBudgetSeconds = 0.008;

    int MaxLevel = 21;
    int MaxLevelChild = 6;
    engine::TemplateRef ImageClassPrefabs{kGroupTemplate};

    void Awake() override;
    void Update() override;

    // Pictures still shown by their placeholder.
    size_t pendingPictures() const { return pending_.size(); }
    // Makes every pending group and copy now (tests, screenshots).
    void FinishPictures();
    // Groups made when the list is created; the rest follow on the next frame, so the frame
    // that loads the scene does not also build the groups below the screen.
    static constexpr int kFirstGroups = 3;

private:
    struct Pending {
        engine::Ref<engine::Image> image;
        int index;
        int width, height;
    };
    void AddGroups(int upTo);
    bool Fill(const Pending& p);
    static bool OnScreen(const Pending& p);
    std::deque<Pending> pending_;
    std::shared_ptr<const engine::Template> group_;
    int groupsMade_ = 0;
    // When the first visit began making copies, for the line logged once all are shown.
    std::chrono::steady_clock::time_point fillStart_{};
    int64_t fillFrames_ = 0;
    bool starved_ = false;  // the last frame made no copy
};
