// SDL_mixer on SDL's disk driver, writing nowhere and never waiting for time: with a MixPacer on
// it, a test hears the mix block for block on the virtual clock, as fast as the machine goes.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/MixerBackend.h"

namespace testsupport {

// Sets an environment variable until the end of the scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The mixer on the disk driver; null when it cannot be opened there (the audio subsystem may
// already run on another driver).
inline std::unique_ptr<engine::MixerBackend> openDiskMixer() {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", "/dev/null");
    ScopedEnvironment delay("SDL_DISKAUDIODELAY", "0");
    std::unique_ptr<engine::MixerBackend> mixer = engine::MixerBackend::create();
    const char* opened = SDL_GetCurrentAudioDriver();
    if (!opened || std::string(opened) != "disk")
        return nullptr;
    return mixer;
}

}  // namespace testsupport
