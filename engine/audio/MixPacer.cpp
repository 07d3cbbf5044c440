// The pacer's hand-over with SDL's audio thread.
//
// SDL's audio thread takes the device lock around each call into SDL_mixer, and writes silence
// instead while the device is paused. So between mixUntil calls the main thread keeps the lock,
// and the audio thread waits at it; mixUntil lets it go with the device running, and the block
// that reaches the goal pauses the device from inside the mix, before the thread can start on
// another. The game's own SDL_mixer calls lock the same (recursive) lock on the main thread.
#include "engine/audio/MixPacer.h"

#include <chrono>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {

// SDL numbers open devices from 1 and keeps at most this many.
constexpr SDL_AudioDeviceID kHighestDeviceId = 16;
// How long mixUntil waits for a block before it takes the device to be stuck.
constexpr auto kBlockTimeout = std::chrono::seconds(10);

// The one output device that is open: SDL_mixer does not say which id it opened.
SDL_AudioDeviceID openDevice() {
    SDL_AudioDeviceID found = 0;
    for (SDL_AudioDeviceID id = 1; id <= kHighestDeviceId; ++id) {
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED)
            continue;
        if (found != 0)
            return 0;  // more than one: no telling which is the mixer's
        found = id;
    }
    return found;
}

}  // namespace

std::unique_ptr<MixPacer> MixPacer::attach(MixerBackend& mixer,
                                           MixerBackend::MixListener listener) {
    SDL_AudioDeviceID device = openDevice();
    if (device == 0) {
        logLine("audio: cannot pace the mix: no single open sound device");
        return nullptr;
    }
    std::unique_ptr<MixPacer> pacer(new MixPacer(mixer, device, std::move(listener)));
    SDL_LockAudioDevice(device);
    SDL_PauseAudioDevice(device, 1);
    MixPacer* self = pacer.get();
    mixer.setMixListener([self](const MixerBackend::MixBlock& block) { self->onBlock(block); });
    return pacer;
}

MixPacer::MixPacer(MixerBackend& mixer, SDL_AudioDeviceID device,
                   MixerBackend::MixListener listener)
    : mixer_(mixer),
      device_(device),
      listener_(std::move(listener)),
      frequency_(mixer.deviceFormat().frequency),
      channels_(mixer.deviceFormat().channels) {}

MixPacer::~MixPacer() {
    mixer_.setMixListener(nullptr);
    SDL_PauseAudioDevice(device_, 0);
    SDL_UnlockAudioDevice(device_);
}

void MixPacer::onBlock(const MixerBackend::MixBlock& block) {
    if (listener_)
        listener_(block);
    std::lock_guard lock(mutex_);
    framesMixed_ += block.samples.size() / static_cast<std::size_t>(channels_ > 0 ? channels_ : 1);
    if (framesMixed_ >= framesAllowed_)
        SDL_PauseAudioDevice(device_, 1);  // before SDL can start on the next block
    mixed_.notify_all();
}

bool MixPacer::mixUntil(double seconds) {
    const auto goal = static_cast<std::uint64_t>(std::max(0.0, std::ceil(seconds * frequency_)));
    {
        std::lock_guard lock(mutex_);
        if (framesMixed_ >= goal)
            return true;
        framesAllowed_ = goal;
    }
    SDL_PauseAudioDevice(device_, 0);
    SDL_UnlockAudioDevice(device_);
    bool done;
    {
        std::unique_lock lock(mutex_);
        done =
            mixed_.wait_for(lock, kBlockTimeout, [this] { return framesMixed_ >= framesAllowed_; });
    }
    SDL_LockAudioDevice(device_);
    if (!done) {
        SDL_PauseAudioDevice(device_, 1);
        logFormat("audio: the sound device stopped mixing at %.2f s", mixedSeconds());
    }
    return done;
}

double MixPacer::mixedSeconds() const {
    std::lock_guard lock(mutex_);
    return frequency_ > 0 ? static_cast<double>(framesMixed_) / frequency_ : 0;
}

}  // namespace engine
