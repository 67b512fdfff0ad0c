#pragma once
// The 24-hour wallet countdown, started the first time the cash layer is open and kept across
// scenes. The first instance is the live one (Instance()); later ones (a scene visited again)
// stay passive. The start is stored as UTC text under "startWalletDateKey", so a change of the
// device's time zone or daylight-saving time does not move it.
#include <optional>
#include <string>

#include "platform/core/UtcDateTime.h"
#include "platform/core/Object.h"

class GetCutDownTime : public engine::Component {
public:
    int leaveTime = 0;   // seconds left
    bool canCut = false;  // the countdown runs
    float count = 0;      // seconds towards the next tick

    // The live instance, or null.
    static GetCutDownTime* Instance();
    // Readers that may run without a live instance: not running, nothing left.
    static bool Running();
    static int LeftSeconds();

    bool GetCanCut() const { return canCut; }
    int GetLeaveTime() const { return leaveTime; }
    // One tick by hand.
    void CutDownTime();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // True once this countdown asked the server time with the cash layer open: it stores the
    // wallet start itself (opening the first tip with it).
    bool StartsTheWallet() const { return asked_; }

    // Stored start text back to a time; none for anything but the stored form.
    static std::optional<UtcDateTime> ReadStart(const std::string& text);

private:
    bool asked_ = false;
    void Check();
    void OnServerTime(UtcDateTime now);
    void ShowCashOut();
};
