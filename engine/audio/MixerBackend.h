// The real sound device: SDL_mixer at 44.1 kHz stereo, MP3, OGG and WAV.
//
// Music streams from its file through Mix_Music; effects are decoded once per path into a cached
// Mix_Chunk and mixed on a fixed set of channels. Pitch is not supported and is ignored. The mix
// goes through a master gain and a soft limiter, so that sounds that meet never clip.
#pragma once

#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SoftLimiter.h"

namespace engine {

class MixerBackend : public AudioBackend {
public:
    // What the device was opened with (the driver may differ from what was asked).
    struct DeviceFormat {
        int frequency = 0;         // samples per second
        std::uint16_t format = 0;  // an SDL AUDIO_* sample format
        int channels = 0;          // 2 for stereo
    };

    // Opens the default audio device with `channelCount` effect channels. Returns null (after a
    // log line) when no device can be opened or another MixerBackend is open already.
    static std::unique_ptr<MixerBackend> create(int channelCount = 32);
    ~MixerBackend() override;
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;

    // When every channel is busy, the oldest effect that does not loop makes way; when all of
    // them loop, the new effect does not play. A looping effect repeats about 65000 times
    // (SDL_mixer's "forever"), hours for any sound effect.
    bool playEffect(unsigned id, const std::string& path, const EffectSettings& settings) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    bool isEffectPlaying(unsigned id) const override;

    // The sound at `path` decoded into the device's format (decoded on first use, then cached);
    // empty when the file cannot be decoded, after reporting a "sound" content error.
    std::span<const std::uint8_t> decodedSamples(const std::string& path);
    const DeviceFormat& deviceFormat() const { return format_; }
    // Whether the MP3 decoder loaded (WAV needs none and always works).
    bool hasMp3() const { return hasMp3_; }

    // One block of the mixed stream on its way to the device.
    struct MixBlock {
        // As they go to the device, after the master stage; interleaved, deviceFormat().channels
        // a frame.
        std::span<const std::int16_t> samples;
        std::size_t clippedInSum = 0;  // samples SDL_mixer's own sum had stopped at full scale
    };
    using MixListener = std::function<void(const MixBlock& block)>;
    // Hands every block mixed to `listener`, on the audio thread, as it goes to the device;
    // null stops. For measuring what the game sounds like.
    void setMixListener(MixListener listener);

private:
    // What this backend knows of one mixer channel; `id` 0 means never used.
    struct Channel {
        unsigned id = 0;
        bool loop = false;
        float gain = 1;
        std::uint64_t startOrder = 0;
    };

    MixerBackend(int channelCount, DeviceFormat format, bool hasMp3);
    Mix_Chunk* chunkFor(const std::string& path);
    // A channel for a new effect: a free one, else the oldest non-looping one, halted; or -1.
    int takeChannel();
    // The channel on which effect `id` is still sounding, or -1.
    int channelOf(unsigned id) const;
    void applyVolume(int channel);
    // SDL_mixer's post-mix hook: runs on the audio thread for each block mixed.
    static void finishBlock(void* self, Uint8* stream, int length);

    DeviceFormat format_;
    bool hasMp3_ = false;
    std::vector<Channel> channels_;
    std::uint64_t nextStartOrder_ = 1;
    float effectsVolume_ = 1;
    float musicVolume_ = 1;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    Mix_Music* music_ = nullptr;
    SoftLimiter limiter_;       // on the audio thread only
    std::mutex listenerMutex_;  // between the main thread and the audio thread
    MixListener listener_;
};

}  // namespace engine
