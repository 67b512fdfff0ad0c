#pragma once
// The board's win part (on the GameCtrl object): the glow of the last piece, the win panel when
// every piece is home, and the way on to the next picture.
#include "game/board/GirdStatus.h"
#include "platform/core/Object.h"

class GameCtrl;

class BoardWin : public engine::Component {
public:
    void Awake() override;

    // Updates the key bar; true when every piece is home.
    bool GameWillWin();
    void GameWin();
    // True when `cell` is the last piece left; it glows.
    bool WillGenLastFpx(GirdCell cell);
    void ToNextLevel();

private:
    GameCtrl& ctrl() const;
    void GenLastFpx(engine::GameObject* piece);

    engine::Ref<GameCtrl> ctrl_;
};
