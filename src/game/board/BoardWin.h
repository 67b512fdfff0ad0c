#pragma once
// The board's win part (on the GameCtrl object): the glow of the last piece, the win panel when
// every piece is home, and the way on to the next picture.
#include <cstdint>
#include <optional>

#include "game/board/GirdStatus.h"
#include "platform/core/Object.h"

class GameCtrl;

// What the player did on this board: play time, joins made and PayPal cash booked meanwhile.
struct PictureTotals {
    double seconds = 0;
    int joins = 0;
    std::optional<int64_t> cashCents;  // none while the cash layer is closed
};

class BoardWin : public engine::Component {
public:
    void Awake() override;
    void Start() override;

    // Updates the key bar; true when every piece is home.
    bool GameWillWin();
    void GameWin();
    // True when `cell` is the last piece left; it glows.
    bool WillGenLastFpx(GirdCell cell);
    void ToNextLevel();

    void CountJoin() { ++joins_; }
    // Play time stops at the win; cash is what was booked up to now.
    PictureTotals Totals() const;

private:
    GameCtrl& ctrl() const;
    void GenLastFpx(engine::GameObject* piece);

    engine::Ref<GameCtrl> ctrl_;
    double startedAt_ = 0;
    std::optional<double> wonAt_;
    int joins_ = 0;
    std::optional<int64_t> cashAtStart_;
};
