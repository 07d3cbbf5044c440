// What the audio engine needs of a sound device: one music channel and many effect channels.
//
// Backends receive resolved file paths and ids the engine has already chosen; they never see
// the names the game used. Two exist: the SDL_mixer one and a recording one that plays nothing.
#pragma once

#include <string>

namespace engine {

// How one effect is to be played. Values arrive already clamped by the engine.
struct EffectSettings {
    bool loop = false;
    float pitch = 1;  // playback-rate factor; 1 is unchanged
    float pan = 0;    // -1 full left .. 0 centre .. 1 full right
    float gain = 1;   // 0..1, multiplied with the effects volume
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Starts `path` on the music channel, replacing any track, from its beginning; looped
    // forever when `loop`. The channel volume set earlier applies. Returns false (after
    // reporting a "sound" content error) when the file cannot be decoded.
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    // Stops and forgets the current track; nothing when there is none.
    virtual void stopMusic() = 0;
    // Music channel volume 0..1; kept for later tracks. At 0 a track keeps running silently.
    virtual void setMusicVolume(float volume) = 0;
    // Whether a track is running (also at volume 0).
    virtual bool isMusicPlaying() const = 0;

    // Starts the effect `path` under `id` (never 0, never reused). Returns false when it cannot
    // play: the file cannot be decoded (reported as a "sound" content error) or no channel can
    // be had.
    virtual bool playEffect(unsigned id, const std::string& path,
                            const EffectSettings& settings) = 0;
    // Stops the effect `id`; nothing when it has ended or never played.
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    // Volume 0..1 for every effect, playing or to come (each scaled by its own gain).
    virtual void setEffectsVolume(float volume) = 0;
    // Whether the effect `id` is still sounding.
    virtual bool isEffectPlaying(unsigned id) const = 0;
};

}  // namespace engine
