// The recording audio backend: a list of calls plus the little state a real device would show.
#include "engine/audio/RecordingBackend.h"

#include <algorithm>

namespace engine {

// Appends each request to `calls_` and updates the small state that the queries answer from:
// `music_` for the track and `looping_` for effects that count as sounding. Both play methods
// report success without opening the path, so callers follow their normal path with no device or
// file present.
bool RecordingBackend::playMusic(const std::string& path, bool loop) {
    calls_.push_back({What::playMusic, path, loop, musicVolume_});
    music_ = path;
    musicLoops_ = loop;
    return true;
}

void RecordingBackend::stopMusic() {
    // Recorded before `music_` is cleared, so the entry names the track that was stopped.
    calls_.push_back({What::stopMusic, music_});
    music_.clear();
    musicLoops_ = false;
}

void RecordingBackend::setMusicVolume(float volume) {
    calls_.push_back({What::musicVolume, music_, musicLoops_, volume});
    musicVolume_ = volume;
}

bool RecordingBackend::playEffect(unsigned id, const std::string& path,
                                  const EffectSettings& settings) {
    calls_.push_back(
        {What::playEffect, path, settings.loop, settings.gain, id, settings.pitch, settings.pan});
    if (settings.loop)
        looping_.push_back(id);
    return true;
}

void RecordingBackend::stopEffect(unsigned id) {
    calls_.push_back({What::stopEffect, {}, false, 0, id});
    // An id that is not looping removes nothing, yet the request is still recorded above.
    std::erase(looping_, id);
}

void RecordingBackend::stopAllEffects() {
    calls_.push_back({What::stopAllEffects});
    looping_.clear();
}

void RecordingBackend::setEffectsVolume(float volume) {
    calls_.push_back({What::effectsVolume, {}, false, volume});
    effectsVolume_ = volume;
}

bool RecordingBackend::isEffectPlaying(unsigned id) const {
    return std::find(looping_.begin(), looping_.end(), id) != looping_.end();
}

std::vector<RecordingBackend::Call> RecordingBackend::effectsPlayed() const {
    // The result holds copies, so it stays valid after `clear()`.
    std::vector<Call> played;
    for (const Call& call : calls_) {
        if (call.what == What::playEffect)
            played.push_back(call);
    }
    return played;
}

}  // namespace engine
