#pragma once
// The loading screen of the first scene: plays the music and waits for the cash layer (the hub's
// ready or failed callback), then loads StartScene. A redeem SDK that was never started (no
// attribution, or no ad SDK) is waited for at most the cash-wait setting; after that the game goes
// on as after a failed start, and whatever the hub reports later is ignored.
// A wait longer than a moment gets a note on the screen (the scene's "LoadingStatus" text): what
// the screen waits for and what happens when no answer comes.
#include <string>

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"

class PPLoadingPanel : public engine::Component {
public:
    static constexpr const char* kBgm = "BGMPiano01.mp3";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnInitPPComplated();
    void OnInitFailed();
    void LoadSuccess();

    // The outcome was taken (StartScene is on its way).
    bool decided() const { return decided_; }

    // Seconds of game time before the wait note shows.
    static constexpr double kNoteAfterSeconds = 3;
    static constexpr const char* kNoteObject = "LoadingStatus";
    // The note for the cash layer's state; secondsLeft < 0 when the end of the wait is not known.
    static std::string WaitNote(int secondsLeft);

private:
    void Update() override;

    engine::Routine WaitForStart(double seconds);
    void RefreshNote();
    // True for the first outcome only.
    bool Decide();
    bool decided_ = false;
    double shownAt_ = 0;     // game time of the first update
    double giveUpAt_ = 0;    // game time the never-started wait ends; 0 = no such wait
    bool noteShown_ = false;
};
