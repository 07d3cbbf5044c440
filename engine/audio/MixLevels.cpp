// Level statistics of mixed sound blocks.
#include "engine/audio/MixLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr double kFullScale = 32768.0;

// Takes an amplitude ratio, hence the factor 20: 0.5 gives about -6.02.
double decibels(double ratio) {
    return ratio > 0 ? 20 * std::log10(ratio) : -std::numeric_limits<double>::infinity();
}

}  // namespace

void MixLevels::add(std::span<const std::int16_t> block) {
    for (std::int16_t sample : block) {
        // -32768 becomes exactly -1 and 32767 just under 1, so the peak cannot pass 0 dB.
        double value = sample / kFullScale;
        sumOfSquares += value * value;
        peak = std::max(peak, std::abs(value));
        if (atFullScale(sample))
            ++clipped;
    }
    samples += block.size();
}

// Totals are merged rather than averages, so each stretch weighs by its sample count.
void MixLevels::add(const MixLevels& other) {
    samples += other.samples;
    sumOfSquares += other.sumOfSquares;
    peak = std::max(peak, other.peak);
    clipped += other.clipped;
}

double MixLevels::rmsDb() const {
    // With no samples the mean would be 0/0, a NaN, so the count is tested first.
    return samples ? decibels(std::sqrt(sumOfSquares / static_cast<double>(samples))) : decibels(0);
}

double MixLevels::peakDb() const {
    return decibels(peak);
}

}  // namespace engine
