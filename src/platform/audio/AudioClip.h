#pragma once
// A sound decoded from bytes (an asset bundle entry, a file). Any format SDL2_mixer reads serves
// (WAV, MP3, OGG); the content tells, not the name. Without a sound device the clip keeps its
// bytes undecoded and plays as silence.
#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace engine {

class AudioClip {
public:
    // Null (with a log line naming the clip) when the bytes are empty or cannot be decoded.
    static std::shared_ptr<AudioClip> FromBytes(std::string name, std::string_view bytes);
    static std::shared_ptr<AudioClip> FromFile(const std::string& path);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    // Length in seconds of the decoded sound; 0 without a device.
    float length() const;
    // Decoded sound, or null when there is no device. Engine use.
    Mix_Chunk* chunk() const { return chunk_; }

private:
    AudioClip() = default;
    std::string name_;
    Mix_Chunk* chunk_ = nullptr;
};

}  // namespace engine
