// The audio engine: name lookup, volumes, effect ids and observers in front of the backend.
#include "engine/audio/AudioEngine.h"

#include <algorithm>

#include "engine/audio/RecordingBackend.h"
#include "engine/base/ContentError.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

// Clamps into [low, high]; NaN becomes `low` so a bad value can only mean "quiet".
float clampOrLow(float value, float low, float high) {
    if (!(value >= low))
        return low;
    return std::min(value, high);
}

}  // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingBackend>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The old device is closed first: only one SDL_mixer device can be open at a time.
    backend_.reset();
    backend_ = backend ? std::move(backend) : std::make_unique<RecordingBackend>();
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

std::string AudioEngine::resolve(const std::string& name) {
    std::string full = FileUtils::instance().fullPathForFilename(name);
    if (full.empty())
        reportContentError("sound", "no file \"" + name + "\"");
    return full;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    std::string full = resolve(path);
    if (!full.empty())
        backend_->playMusic(full, loop);
    notify({AudioEventKind::music, path, full, loop, musicVolume_});
}

void AudioEngine::stopBackgroundMusic() {
    backend_->stopMusic();
    notify({AudioEventKind::stopMusic});
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampOrLow(volume, 0, 1);
    backend_->setMusicVolume(musicVolume_);
    notify({AudioEventKind::musicVolume, {}, {}, false, musicVolume_});
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                 float gain) {
    EffectSettings settings{loop, pitch > 0 ? pitch : 1, clampOrLow(pan, -1, 1),
                            clampOrLow(gain, 0, 1)};
    std::string full = resolve(path);
    unsigned id = 0;
    if (!full.empty()) {
        // Ids only ever grow (skipping 0 if the counter wraps), so an old id never stops a
        // newer effect.
        if (++lastId_ == 0)
            ++lastId_;
        if (backend_->playEffect(lastId_, full, settings))
            id = lastId_;
    }
    if (loop && id != 0) {
        std::erase_if(loops_, [this](unsigned old) { return !backend_->isEffectPlaying(old); });
        loops_.push_back(id);
    }
    notify({AudioEventKind::effect, path, full, loop, settings.gain, id});
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    if (id != 0)
        backend_->stopEffect(id);
    notify({AudioEventKind::stopEffect, {}, {}, false, 0, id});
}

void AudioEngine::stopAllEffects() {
    backend_->stopAllEffects();
    loops_.clear();
    notify({AudioEventKind::stopAllEffects});
}

void AudioEngine::stopLoopingEffects() {
    std::vector<unsigned> loops;
    loops.swap(loops_);
    for (unsigned id : loops) {
        if (backend_->isEffectPlaying(id))
            stopEffect(id);
    }
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampOrLow(volume, 0, 1);
    backend_->setEffectsVolume(effectsVolume_);
    notify({AudioEventKind::effectsVolume, {}, {}, false, effectsVolume_});
}

std::size_t AudioEngine::addObserver(AudioObserver observer) {
    std::size_t handle = nextObserverHandle_++;
    observers_.emplace_back(handle, std::move(observer));
    return handle;
}

void AudioEngine::removeObserver(std::size_t handle) {
    std::erase_if(observers_, [handle](const auto& entry) { return entry.first == handle; });
}

void AudioEngine::notify(const AudioEvent& event) {
    // A copy, so an observer may add or remove observers while being called.
    auto observers = observers_;
    for (const auto& [handle, observer] : observers)
        observer(event);
}

void AudioEngine::reset() {
    musicVolume_ = 1;
    effectsVolume_ = 1;
    loops_.clear();
    setBackend(nullptr);
}

}  // namespace engine
