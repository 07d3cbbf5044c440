// The master gain and the soft limiter over the mixed stream.
#include "engine/audio/SoftLimiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kFullScale = 32768.0f;

}  // namespace

SoftLimiter::SoftLimiter(const Settings& settings, int frequency, int channels)
    : settings_(settings),
      channels_(std::max(1, channels)),
      releaseFactor_(std::exp(-1.0f / (std::max(1e-3f, settings.releaseSeconds) *
                                       static_cast<float>(std::max(1, frequency))))) {}

float SoftLimiter::kneeLevel(float level) const {
    // tanh leaves the threshold with slope 1, so the knee has no corner, and stays under 1.
    const float room = settings_.ceiling - settings_.threshold;
    return settings_.threshold + room * std::tanh((level - settings_.threshold) / room);
}

void SoftLimiter::process(std::span<std::int16_t> samples) {
    const auto frameSize = static_cast<std::size_t>(channels_);
    for (std::size_t start = 0; start + frameSize <= samples.size(); start += frameSize) {
        std::span<std::int16_t> frame = samples.subspan(start, frameSize);
        float peak = 0;
        for (std::int16_t sample : frame)
            peak = std::max(peak, std::abs(sample * settings_.gain) / kFullScale);
        // Rises at once with the peak, so no frame ever gets through above the knee.
        envelope_ = std::max(peak, envelope_ * releaseFactor_);
        float gain = settings_.gain;
        if (envelope_ > settings_.threshold)
            gain *= kneeLevel(envelope_) / envelope_;
        for (std::int16_t& sample : frame)
            sample = static_cast<std::int16_t>(std::lround(sample * gain));
    }
}

}  // namespace engine
