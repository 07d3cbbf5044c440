// The master stage over the mixed stream: a sound under the threshold passes with the gain alone,
// nothing ever reaches the ceiling, and the gain comes back after a loud stretch, on both
// channels alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/SoftLimiter.h"

using namespace engine;

namespace {

constexpr int kRate = 44100;
constexpr SoftLimiter::Settings kSettings{
    .gain = 2, .threshold = 0.7f, .ceiling = 0.9f, .releaseSeconds = 0.05f};

// Interleaved stereo: a sine of `amplitude` (of full scale) on the left, `right` times it on
// the right.
std::vector<std::int16_t> sine(double seconds, double amplitude, double right = 1) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < static_cast<int>(seconds * kRate); ++i) {
        double v = amplitude * std::sin(2 * M_PI * 440 * i / kRate) * 32767;
        samples.push_back(static_cast<std::int16_t>(std::lround(v)));
        samples.push_back(static_cast<std::int16_t>(std::lround(v * right)));
    }
    return samples;
}

}  // namespace

TEST(SoftLimiter, ASoundUnderTheThresholdPassesWithTheGainAlone) {
    std::vector<std::int16_t> in = sine(0.2, 0.34);  // 0.68 after the gain
    std::vector<std::int16_t> out = in;
    SoftLimiter(kSettings, kRate, 2).process(out);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], in[i] * 2) << "sample " << i;
}

TEST(SoftLimiter, NothingReachesTheCeilingHoweverLoud) {
    struct Case {
        const char* what;
        std::vector<std::int16_t> samples;
    };
    std::vector<std::int16_t> square, spike(2000, 0);
    for (int i = 0; i < 4000; ++i)
        square.push_back((i / 100) % 2 ? 32767 : -32768);
    spike[1000] = -32768;  // one full-scale sample out of silence
    const Case cases[] = {
        {"a full-scale sine", sine(0.2, 1.0)},
        {"a sine just over the threshold", sine(0.2, 0.36)},
        {"a full-scale square", square},
        {"a lone spike", spike},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int16_t> out = c.samples;
        SoftLimiter(kSettings, kRate, 2).process(out);
        int peak = 0;
        for (std::int16_t s : out)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_LT(peak, 0.9 * 32768);
        EXPECT_GT(peak, 0.7 * 32768) << "held down further than the knee asks";
    }
}

TEST(SoftLimiter, BothChannelsShareTheGainAndItComesBackAfterALoudStretch) {
    SoftLimiter limiter(kSettings, kRate, 2);
    // Loud on the left, a quarter as loud on the right: the right is held down as much.
    std::vector<std::int16_t> loud = sine(0.2, 1.0, 0.25);
    limiter.process(loud);
    const std::size_t last = loud.size() - 2 * 25;  // a peak of the last cycle
    int left = 0, right = 0;
    for (std::size_t i = last - 2 * 100; i < loud.size(); i += 2) {
        left = std::max(left, std::abs(static_cast<int>(loud[i])));
        right = std::max(right, std::abs(static_cast<int>(loud[i + 1])));
    }
    EXPECT_NEAR(right, left / 4.0, 2);

    // Half a second of quiet later (ten release times), a quiet sound passes untouched again.
    std::vector<std::int16_t> pause(2 * kRate / 2, 0);
    limiter.process(pause);
    std::vector<std::int16_t> quiet = sine(0.05, 0.3);
    std::vector<std::int16_t> out = quiet;
    limiter.process(out);
    for (std::size_t i = 0; i < quiet.size(); ++i)
        ASSERT_NEAR(out[i], quiet[i] * 2, 1) << "sample " << i;
}
