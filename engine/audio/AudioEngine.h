// The audio engine: one background-music channel and many short effects, over a backend.
//
// Names are looked up through FileUtils' search paths, so "sounds/x.mp3" and "x.mp3" both work.
// A name that is nowhere to be found is one "sound" content error and plays nothing. Until the
// host installs a real device, the backend is a RecordingBackend. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

enum class AudioEventKind {
    music,
    musicVolume,
    stopMusic,
    effect,
    stopEffect,
    stopAllEffects,
    effectsVolume
};

// One request the game made, for the trace and tests; sent whether or not anything sounded.
struct AudioEvent {
    AudioEventKind kind = AudioEventKind::effect;
    std::string path{};          // exactly as the game named it; empty for volume and stop events
    std::string resolvedPath{};  // where it was found; empty when missing or not a file event
    bool loop = false;
    float volume = 0;  // the music volume (music, musicVolume), the effects volume
                       // (effectsVolume) or the effect's gain (effect)
    unsigned id = 0;   // the effect id (effect, stopEffect); 0 when the effect did not play
};

using AudioObserver = std::function<void(const AudioEvent&)>;

class AudioEngine {
public:
    static AudioEngine& instance();

    // Installs the device; null installs a fresh RecordingBackend. The old backend (and whatever
    // it was playing) goes; the current music and effects volumes are handed to the new one.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    // Plays `path` as the background track from its start, replacing the one running (also when
    // it is the same file). A missing or undecodable file leaves the running track alone.
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    // Whether a track is running; true also while its volume is 0.
    bool isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }
    // Volume 0..1 (values outside are clamped). It belongs to the channel, not the track: a
    // volume set before a track starts applies to it, and at 0 the track runs on silently.
    void setBackgroundMusicVolume(float volume);
    float backgroundMusicVolume() const { return musicVolume_; }

    // Plays an effect, fire and forget. `pitch` is a rate factor (the SDL_mixer backend ignores
    // it), `pan` -1..1 left to right, `gain` 0..1; both clamped. Returns the effect's id, never
    // reused, or 0 when nothing plays (file missing or undecodable, no free channel).
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0,
                        float gain = 1);
    // Stops one effect; nothing for 0, an ended effect or an unknown id.
    void stopEffect(unsigned id);
    void stopAllEffects();
    // Stops every looping effect still sounding; one-shot effects play out. A screen that is
    // left calls this, so that no loop it started outlives it.
    void stopLoopingEffects();
    // Whether the effect `id` still sounds (a looping one until stopped).
    bool isEffectPlaying(unsigned id) const { return id != 0 && backend_->isEffectPlaying(id); }
    // Volume 0..1 for all effects, playing or to come (clamped).
    void setEffectsVolume(float volume);
    float effectsVolume() const { return effectsVolume_; }

    // Observers see every request in the order made; returns a handle for removal.
    std::size_t addObserver(AudioObserver observer);
    void removeObserver(std::size_t handle);

    // Back to the start: a fresh RecordingBackend, both volumes 1. Observers stay; ids keep
    // counting so that an id from before never names a new effect.
    // The host calls it before SDL_Quit, so that a MixerBackend closes while SDL is still up.
    void reset();

private:
    AudioEngine();
    void notify(const AudioEvent& event);
    // The full path of `name`, or empty after reporting the content error.
    std::string resolve(const std::string& name);

    std::unique_ptr<AudioBackend> backend_;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    unsigned lastId_ = 0;
    std::vector<unsigned> loops_;  // looping effects started and not yet seen stopped
    std::size_t nextObserverHandle_ = 1;
    std::vector<std::pair<std::size_t, AudioObserver>> observers_;
};

}  // namespace engine
