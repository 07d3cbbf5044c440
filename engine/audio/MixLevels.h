// How loud a stretch of 16-bit mixed sound was: its RMS, its peak and the samples at full scale.
//
// Levels are in dBFS, full scale being 32768; a full-scale sine reads -3 dB RMS. A sample at
// full scale (32767 or -32768) is counted as clipped: the mixer's saturating sum ends there.
#pragma once

#include <cstdint>
#include <span>

namespace engine {

struct MixLevels {
    std::uint64_t samples = 0;  // counted over every channel
    double sumOfSquares = 0;    // of the samples scaled to -1..1
    double peak = 0;            // the largest magnitude, 0..1
    std::uint64_t clipped = 0;  // samples at full scale

    // Adds interleaved samples of any channel count.
    void add(std::span<const std::int16_t> block);
    void add(const MixLevels& other);

    // -inf for silence or no samples.
    double rmsDb() const;
    double peakDb() const;
};

// Whether a 16-bit sample sits at full scale, where a saturating sum stops.
inline bool atFullScale(std::int16_t sample) {
    return sample == 32767 || sample == -32768;
}

}  // namespace engine
