// The SDL_mixer backend: device set-up, the chunk cache, and channel bookkeeping.
//
// Effect ids are mapped to channels here, on the main thread only; SDL_mixer's channel-finished
// callback runs on the audio thread, so instead of listening for it we ask Mix_Playing.
#include "engine/audio/MixerBackend.h"

#include <SDL.h>

#include <cmath>
#include <utility>

#include "engine/audio/MixLevels.h"
#include "engine/base/ContentError.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Opens the SDL_mixer device and turns play requests into calls on it, with the module-wide
// `deviceOpen` flag held from a successful `create` until the destructor. An effect takes its
// samples from the chunk cache, then a channel, then a record in `channels_` that ties its id to
// that channel. Records outlive the sounds they describe, so a lookup by id also asks the mixer
// whether the channel is still busy. Music bypasses the channels and holds one loaded track at a
// time.
constexpr int kFrequency = 44100;
constexpr int kStereo = 2;
constexpr int kChunkBytes = 1024;

// SDL_mixer opens one device per process; a second backend would share and then close it.
bool deviceOpen = false;

// SDL_mixer adds the channels and the track into 16 bits and stops the sum at full scale. Every
// sound goes in at half its level, so that the sum has room for four peaks at -6 dBFS (where the
// stand-in sounds peak) on top of each other; the limiter then brings the level back.
constexpr float kMixScale = 0.5f;
// One sound alone plays 4 dB above its file's level, peaking at -2.2 dBFS at most: under the
// limiter's threshold, so it goes through untouched. Where sounds meet, the limiter keeps their
// sum under -0.5 dBFS.
constexpr SoftLimiter::Settings kMasterStage{
    .gain = 1.585f / kMixScale, .threshold = 0.79f, .ceiling = 0.944f, .releaseSeconds = 0.1f};

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * kMixScale * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<MixerBackend> MixerBackend::create(int channelCount) {
    if (deviceOpen) {
        logLine("audio: a mixer device is open already");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logFormat("audio: no audio subsystem: %s", SDL_GetError());
        return nullptr;
    }
    const int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    const int loaded = Mix_Init(wanted);
    if ((loaded & wanted) != wanted)
        logFormat("audio: some decoders are missing: %s", Mix_GetError());
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kStereo, kChunkBytes) != 0) {
        logFormat("audio: no audio device: %s", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    DeviceFormat format;
    Mix_QuerySpec(&format.frequency, &format.format, &format.channels);
    channelCount = Mix_AllocateChannels(channelCount > 0 ? channelCount : 1);
    deviceOpen = true;
    std::unique_ptr<MixerBackend> backend(
        new MixerBackend(channelCount, format, (loaded & MIX_INIT_MP3) != 0));
    Mix_SetPostMix(&MixerBackend::finishBlock, backend.get());
    return backend;
}

MixerBackend::MixerBackend(int channelCount, DeviceFormat format, bool hasMp3)
    : format_(format),
      hasMp3_(hasMp3),
      channels_(static_cast<std::size_t>(channelCount)),
      limiter_(kMasterStage, format.frequency, format.channels) {}

MixerBackend::~MixerBackend() {
    Mix_SetPostMix(nullptr, nullptr);
    // Nothing may still be mixing a chunk or a track when it is freed.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : chunks_)
        Mix_FreeChunk(chunk);
    if (music_)
        Mix_FreeMusic(music_);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
}

// --- Music ------------------------------------------------------------------------------------

bool MixerBackend::playMusic(const std::string& path, bool loop) {
    // Loaded before the old track is touched, so a file that fails to decode leaves the current
    // music running.
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        reportContentError("sound", "cannot decode \"" + path + "\": " + Mix_GetError());
        return false;
    }
    Mix_HaltMusic();
    if (music_)
        Mix_FreeMusic(music_);
    music_ = music;
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    // If this fails the old track is already gone; the new one stays in `music_`, loaded but
    // silent, until it is replaced, stopped or destroyed.
    if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0) {
        logFormat("audio: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
        return false;
    }
    return true;
}

void MixerBackend::stopMusic() {
    Mix_HaltMusic();
    if (music_)
        Mix_FreeMusic(music_);
    music_ = nullptr;
}

void MixerBackend::setMusicVolume(float volume) {
    musicVolume_ = volume;
    Mix_VolumeMusic(mixerVolume(volume));
}

bool MixerBackend::isMusicPlaying() const {
    return music_ && Mix_PlayingMusic() != 0;
}

// --- Effects ----------------------------------------------------------------------------------

Mix_Chunk* MixerBackend::chunkFor(const std::string& path) {
    auto found = chunks_.find(path);
    if (found != chunks_.end())
        return found->second;
    // A failed decode is not cached, so asking for the same path again retries it and reports
    // again.
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        reportContentError("sound", "cannot decode \"" + path + "\": " + Mix_GetError());
        return nullptr;
    }
    chunks_.emplace(path, chunk);
    return chunk;
}

std::span<const std::uint8_t> MixerBackend::decodedSamples(const std::string& path) {
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk)
        return {};
    // The span counts bytes and points into the cached chunk, so it must not be used after this
    // backend is destroyed.
    return {chunk->abuf, chunk->alen};
}

// With three busy channels, a loop started 7th and one-shots started 9th and 8th, the scan skips
// the loop, picks channel 1, then prefers channel 2 because 8 < 9. A free channel found anywhere
// ends the scan before anything is halted.
int MixerBackend::takeChannel() {
    int oldest = -1;
    for (int c = 0; c < static_cast<int>(channels_.size()); ++c) {
        if (!Mix_Playing(c))
            return c;
        const Channel& channel = channels_[static_cast<std::size_t>(c)];
        if (!channel.loop &&
            (oldest < 0 ||
             channel.startOrder < channels_[static_cast<std::size_t>(oldest)].startOrder))
            oldest = c;
    }
    if (oldest >= 0)
        Mix_HaltChannel(oldest);
    return oldest;
}

int MixerBackend::channelOf(unsigned id) const {
    for (int c = 0; c < static_cast<int>(channels_.size()); ++c) {
        // An ended sound leaves its id in the record until the channel is reused, so a match alone
        // does not mean it still sounds.
        if (channels_[static_cast<std::size_t>(c)].id == id)
            return Mix_Playing(c) ? c : -1;
    }
    return -1;
}

void MixerBackend::applyVolume(int c) {
    // Gain and the shared volume multiply: 0.5 and 0.5 give 0.25, or 32 of 128.
    Mix_Volume(c, mixerVolume(effectsVolume_ * channels_[static_cast<std::size_t>(c)].gain));
}

bool MixerBackend::playEffect(unsigned id, const std::string& path,
                              const EffectSettings& settings) {
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk)
        return false;
    // Taken only once the chunk is in hand, so an undecodable file never cuts off a running
    // effect.
    int c = takeChannel();
    if (c < 0) {
        logFormat("audio: every channel holds a looping effect; \"%s\" not played", path.c_str());
        return false;
    }
    // Written before `applyVolume`, which reads the gain from this record.
    channels_[static_cast<std::size_t>(c)] = {id, settings.loop, settings.gain, nextStartOrder_++};
    applyVolume(c);
    // Both sides at 255 removes the panning effect, so a centred sound costs nothing.
    const float pan = settings.pan;
    // Pan only lowers the far side: 0.5 gives left 128 and right 255, -1 gives left 255 and right
    // 0. Values beyond -1..1 would not fit the Uint8.
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - pan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + pan)));
    Mix_SetPanning(c, left, right);
    if (Mix_PlayChannel(c, chunk, settings.loop ? -1 : 0) < 0) {
        logFormat("audio: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
        channels_[static_cast<std::size_t>(c)] = {};
        return false;
    }
    return true;
}

void MixerBackend::stopEffect(unsigned id) {
    int c = channelOf(id);
    // The check matters because Mix_HaltChannel(-1) would stop every channel.
    if (c >= 0)
        Mix_HaltChannel(c);
}

void MixerBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
}

void MixerBackend::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    // Each channel is rescaled from its own stored gain, so relative loudness survives repeated
    // changes.
    for (int c = 0; c < static_cast<int>(channels_.size()); ++c)
        applyVolume(c);
}

bool MixerBackend::isEffectPlaying(unsigned id) const {
    return channelOf(id) >= 0;
}

// --- The mixed stream ---------------------------------------------------------------------------

void MixerBackend::setMixListener(MixListener listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

void MixerBackend::finishBlock(void* self, Uint8* stream, int length) {
    auto* backend = static_cast<MixerBackend*>(self);
    // SDL_mixer keeps the format it was opened with; the blocks are 16-bit.
    if (backend->format_.format != AUDIO_S16SYS || length <= 0)
        return;
    std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                    static_cast<std::size_t>(length) / sizeof(std::int16_t));
    MixBlock block{samples, 0};
    for (std::int16_t sample : samples)
        block.clippedInSum += atFullScale(sample) ? 1 : 0;
    backend->limiter_.process(samples);
    std::lock_guard lock(backend->listenerMutex_);
    if (backend->listener_)
        backend->listener_(block);
}

}  // namespace engine
