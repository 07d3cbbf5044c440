// The last stage of the mix: a master gain, then a limiter that keeps the sum under full scale
// however many sounds meet.
//
// Below `threshold` a sample passes with the gain alone, so one sound on its own is not touched.
// Above it the gain drops at once, along a soft knee that comes ever closer to `ceiling` and
// never reaches it, and comes back over `releaseSeconds`. The channels of a frame share one gain,
// so the stereo picture stays where it was. Not thread-safe: one stream, one limiter.
#pragma once

#include <cstdint>
#include <span>

namespace engine {

class SoftLimiter {
public:
    struct Settings {
        float gain = 1;               // applied before limiting
        float threshold = 0.7f;       // of full scale, 0..1
        float ceiling = 0.944f;       // of full scale, above threshold and below 1
        float releaseSeconds = 0.1f;  // for the gain to come most of the way back
    };

    SoftLimiter(const Settings& settings, int frequency, int channels);

    // Processes interleaved 16-bit frames in place.
    void process(std::span<std::int16_t> samples);

private:
    // The knee: the level a frame peaking at `level` (above the threshold) is brought to.
    float kneeLevel(float level) const;

    Settings settings_;
    int channels_;
    float releaseFactor_;  // the envelope's fall per frame
    float envelope_ = 0;   // the frame peaks after the gain, falling slowly
};

}  // namespace engine
