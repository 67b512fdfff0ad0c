#include "FrameworkFixture.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace fwtest {

void Probe::Update() {
    ++updates;
    updateFrames.push_back(engine::Time::frameCount());
    if (onUpdate) onUpdate(*this);
}

// The persistent audio component the loader creates by name (the audio layer is not linked here).
class FakeAudioManager : public engine::Component {
public:
    static int awakes;
    void Awake() override {
        ++awakes;
        engine::GameObject::DontDestroyOnLoad(gameObject());
    }
};
int FakeAudioManager::awakes = 0;
int AudioManagerAwakes() { return FakeAudioManager::awakes; }

}  // namespace fwtest

REGISTER_COMPONENT_AS(FakeAudioManager, fwtest::FakeAudioManager, "AudioManager")

void fwtest::RegisterFakeAudioManager() { RegisterComponent_FakeAudioManager(); }
