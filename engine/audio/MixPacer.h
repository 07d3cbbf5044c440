// Mixing on the game's clock instead of the sound device's, to hear what a headless run sounds
// like.
//
// Attached to the open MixerBackend, the pacer holds the device still between calls to mixUntil,
// which lets it mix exactly the blocks that begin before a point of game time. A run on the
// virtual clock so hears every sound at the block where a real one would, as fast as the machine
// goes, and the same on every run. The device must not wait for time itself: SDL's disk driver
// with SDL_DISKAUDIODELAY=0 (and SDL_DISKAUDIOFILE=/dev/null) does not. Main thread only.
#pragma once

#include <SDL_audio.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/audio/MixerBackend.h"

namespace engine {

class MixPacer {
public:
    // Takes the pace of `mixer`'s device over; every block mixed from then on goes to
    // `listener` (on the audio thread). Null, after a log line, when the device cannot be found.
    // The mixer must outlive the pacer.
    static std::unique_ptr<MixPacer> attach(MixerBackend& mixer,
                                            MixerBackend::MixListener listener);
    // Gives the device its own pace back.
    ~MixPacer();
    MixPacer(const MixPacer&) = delete;
    MixPacer& operator=(const MixPacer&) = delete;

    // Mixes every block that begins before `seconds` after attach(), and returns once they are
    // through; nothing when they are. False, after a log line, when the device stopped mixing.
    bool mixUntil(double seconds);
    // Sound mixed since attach(), in seconds.
    double mixedSeconds() const;

private:
    MixPacer(MixerBackend& mixer, SDL_AudioDeviceID device, MixerBackend::MixListener listener);
    void onBlock(const MixerBackend::MixBlock& block);

    MixerBackend& mixer_;
    SDL_AudioDeviceID device_;
    MixerBackend::MixListener listener_;
    int frequency_;
    int channels_;
    mutable std::mutex mutex_;  // guards the two counts, shared with the audio thread
    std::condition_variable mixed_;
    std::uint64_t framesMixed_ = 0;
    std::uint64_t framesAllowed_ = 0;
};

}  // namespace engine
