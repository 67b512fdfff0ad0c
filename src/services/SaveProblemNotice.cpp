// While the settings store cannot save, the player is told once per failure (on the first screen
// with a canvas) and the store is retried every few seconds; nothing waits on the frame count.
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Owner.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "services/ServicesLayer.h"
#include "services/UIManager.h"

namespace {
constexpr double kRetrySeconds = 3.0;

struct NoticeState {
    int shown = 0;          // the failure last told about (Settings::saveProblemCount)
    double nextRetry = 0;   // unscaled seconds
};

void CheckSaving(NoticeState& st) {
    if (engine::Settings::saveProblem().empty()) return;
    const double now = engine::Time::unscaledTime();
    // The clock restarts with the engine: a retry far ahead belongs to an earlier run.
    if (now >= st.nextRetry || now + kRetrySeconds < st.nextRetry) {
        st.nextRetry = now + kRetrySeconds;
        if (engine::Settings::Retry()) return;
    }
    const int failure = engine::Settings::saveProblemCount();
    const std::string problem = engine::Settings::saveProblem();
    if (failure == st.shown || problem.empty()) return;
    UIManager& ui = UIManager::Instance();
    if (!ui.MainCanvas()) return;  // told on the next screen that has one
    st.shown = failure;
    const std::string message = "Progress cannot be saved: " + problem;
    engine::Log::Warning("Shown to the player: " + message);
    ui.Alert(message);
}
}  // namespace

void InstallSaveProblemNotice() {
    static NoticeState* state = new NoticeState;  // process lifetime, like the hook
    engine::Engine::AddHook(engine::Owner::Process(), engine::Engine::Phase::Late, [] { CheckSaving(*state); },
                            true);
}
