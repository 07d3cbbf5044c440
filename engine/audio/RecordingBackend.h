// The audio backend for headless runs and tests: plays nothing and remembers every call.
//
// It has no clock, so an effect played once is over as soon as it starts; a looping effect
// counts as playing until it is stopped, and a track as running until replaced or stopped.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class RecordingBackend : public AudioBackend {
public:
    enum class What {
        playMusic,
        stopMusic,
        musicVolume,
        playEffect,
        stopEffect,
        stopAllEffects,
        effectsVolume
    };

    // One call as it arrived. `volume` is the volume for the two volume calls and the gain
    // for an effect; `id` is set for the effect calls.
    struct Call {
        What what = What::playEffect;
        std::string path{};
        bool loop = false;
        float volume = 0;
        unsigned id = 0;
        float pitch = 1;
        float pan = 0;
    };

    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override { return !music_.empty(); }

    bool playEffect(unsigned id, const std::string& path, const EffectSettings& settings) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    bool isEffectPlaying(unsigned id) const override;

    // Every call since construction or the last clear(), oldest first.
    const std::vector<Call>& calls() const { return calls_; }
    // Only the playEffect calls, oldest first.
    std::vector<Call> effectsPlayed() const;
    // The running track's path, or empty when none runs.
    const std::string& music() const { return music_; }
    bool musicLoops() const { return musicLoops_; }
    float musicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }
    // Ids of the looping effects still playing, in the order they started.
    const std::vector<unsigned>& loopingEffects() const { return looping_; }

    // Forgets the recorded calls; what is playing and the volumes stay as they are.
    void clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
    std::string music_;
    bool musicLoops_ = false;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    std::vector<unsigned> looping_;
};

}  // namespace engine
