#pragma once
// An audio manager that plays nothing and records what it is asked (header only; the test links
// the services layer): effect clips by name, and the music calls ("play NAME [loop]", "pause").
#include <memory>
#include <string>
#include <vector>

#include "framework/ports/IAudioManager.h"

namespace testsupport {

class RecordingAudio : public IAudioManager {
public:
    std::vector<std::string> played;  // effects
    std::vector<std::string> music;
    int count(const std::string& clip) const {
        int n = 0;
        for (auto& p : played) n += p == clip;
        return n;
    }
    float VolumeBg() const override { return 1; }
    void SetVolumeBg(float) override {}
    float VolumeEffect() const override { return 1; }
    void SetVolumeEffect(float) override {}
    bool SwitchEffectAudio() const override { return true; }
    void SetSwitchEffectAudio(bool) override {}
    bool SwitchBGM() const override { return true; }
    void SetSwitchBGM(bool) override {}
    void Play(const std::string& name) override { played.push_back(name); }
    void Play(const std::shared_ptr<engine::AudioClip>&) override {}
    void PlayOneShot(const std::string& name) override { played.push_back(name); }
    void PlayOneShot(const std::shared_ptr<engine::AudioClip>&) override {}
    void PlayBGM(const std::shared_ptr<engine::AudioClip>&, bool) override {}
    void PlayBGM(const std::string& name, bool loop) override { music.push_back("play " + name + (loop ? " loop" : "")); }
    void PauseBGM() override { music.push_back("pause"); }
    void StopBGM() override {}
    void RestartBGM() override {}
};

}  // namespace testsupport
