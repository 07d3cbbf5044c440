// Placeholder sounds: every family decodes through SDL_mixer to audible samples of the asked
// length, and two voice lines of the same recipe still differ.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "TempContent.h"

namespace contentgen::test {

namespace {

// Opens the mixer on the dummy driver in the format the checks below read: 16-bit mono.
class MixerContent : public TempContent {
protected:
    // The folders come first, then the audio driver, SDL and the mixer, each needing the one
    // before. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        TempContent::SetUp();
        // SDL_Init reads this variable, so it has to be set earlier. The final 0 keeps a value
        // already present in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        // Mix_Init returns a mask of the decoders that are ready, so the MP3 bit is tested.
        ASSERT_NE(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, 0)
            << "SDL_mixer cannot decode MP3: " << Mix_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        // The opened device may differ from the request. Format and channel count must match
        // because decode reads raw 16-bit mono; the rate may vary and is only remembered.
        Mix_QuerySpec(&frequency, &format, &channels);
        ASSERT_EQ(format, AUDIO_S16SYS);
        ASSERT_EQ(channels, 1);
        frequency_ = frequency;
    }
    void TearDown() override {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
        TempContent::TearDown();
    }

    // The decoded samples of a generated file; empty if it does not load.
    std::vector<Sint16> decode(const std::string& rel) {
        std::vector<Sint16> samples;
        // Converts to the format of the opened mixer, so this works only between SetUp and
        // TearDown.
        Mix_Chunk* chunk = Mix_LoadWAV((out_ / rel).c_str());
        if (!chunk) {
            // A fatal ASSERT cannot be used in a function that returns a value; callers stop on
            // the empty result instead.
            ADD_FAILURE() << rel << ": " << Mix_GetError();
            return samples;
        }
        const auto* data = reinterpret_cast<const Sint16*>(chunk->abuf);
        // alen is in bytes: one second at 44100 Hz is 88200 bytes, or 44100 samples. They are
        // copied out before the chunk is freed.
        samples.assign(data, data + chunk->alen / sizeof(Sint16));
        Mix_FreeChunk(chunk);
        return samples;
    }

    // The rate the mixer really runs at, used to turn sample counts into seconds.
    int frequency_ = 0;
};

}  // namespace

using SoundFamilies = MixerContent;

TEST_F(SoundFamilies, EveryFamilyDecodesToAudibleSoundOfItsLength) {
    const char* families[] = {"music",    "jingle",     "chord", "tone", "click",
                              "chirp-up", "chirp-down", "noise", "voice"};
    std::string entries;
    for (const char* family : families) {
        if (!entries.empty())
            entries += ",";
        entries += std::string("{\"file\": \"") + family + ".mp3\", \"family\": \"" + family +
                   "\", \"seconds\": 0.5}";
    }
    writeSounds(entries);
    Report report = run();
    ASSERT_TRUE(report.errors.empty()) << joined(report.errors);

    for (const char* family : families) {
        SCOPED_TRACE(family);
        std::vector<Sint16> samples = decode(std::string(family) + ".mp3");
        ASSERT_FALSE(samples.empty());
        double seconds = static_cast<double>(samples.size()) / frequency_;
        // The encoder pads a few frames at either end.
        EXPECT_NEAR(seconds, 0.5, 0.1);
        int peak = 0;
        for (Sint16 s : samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        // Matched in loudness, the steadiest (a chirp) peaks lowest, near -13 dBFS.
        EXPECT_GT(peak, 6000) << "placeholder sounds are meant to be heard";
    }
}

// The RMS of the loudest 0.4 s (all of it if shorter), and the peak, in dBFS.
struct Loudness {
    double loudest = 0;
    double peak = 0;
};
Loudness measure(const std::vector<Sint16>& samples, int frequency) {
    const std::size_t window = std::min(samples.size(), static_cast<std::size_t>(0.4 * frequency));
    double sum = 0, loudest = 0, peak = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double v = samples[i] / 32768.0;
        sum += v * v;
        peak = std::max(peak, std::abs(v));
        if (i >= window) {
            double old = samples[i - window] / 32768.0;
            sum -= old * old;
        }
        if (i + 1 >= window)
            loudest = std::max(loudest, sum / window);
    }
    return {10 * std::log10(loudest), 20 * std::log10(peak)};
}

TEST_F(SoundFamilies, EveryFamilyIsAsLoudAsTheOthersUnderTheSameHeadroom) {
    // Families whose sounds reach the common loudness (within 2 dB); plucked ones (jingle,
    // chord, click) decay fast, and their peaks keep them a few decibels under it.
    const std::pair<const char*, bool> families[] = {
        {"music", true}, {"jingle", false},    {"chord", false},
        {"tone", true},  {"click", false},     {"chirp-up", true},
        {"noise", true}, {"chirp-down", true}, {"voice", true}};
    constexpr int kNames = 4;
    std::string entries;
    for (const auto& [family, reaches] : families) {
        for (int n = 0; n < kNames; ++n) {
            if (!entries.empty())
                entries += ",";
            entries += std::string("{\"file\": \"") + family + std::to_string(n) +
                       ".mp3\", \"family\": \"" + family + "\"}";
        }
    }
    writeSounds(entries);
    Report report = run();
    ASSERT_TRUE(report.errors.empty()) << joined(report.errors);

    for (const auto& [family, reaches] : families) {
        double loudest = -100;
        for (int n = 0; n < kNames; ++n) {
            const std::string file = family + std::to_string(n) + ".mp3";
            SCOPED_TRACE(file);
            std::vector<Sint16> samples = decode(file);
            ASSERT_FALSE(samples.empty());
            Loudness level = measure(samples, frequency_);
            EXPECT_LE(level.peak, -6.0) << "no headroom left";
            // The chirps, once the loudest, are held within 9.5 dB of their old level.
            EXPECT_LE(level.loudest, -14.5) << "louder than the rest";
            EXPECT_GE(level.loudest, -27.0) << "hardly heard beside the rest";
            loudest = std::max(loudest, level.loudest);
        }
        if (reaches) {
            EXPECT_GE(loudest, -18.0) << family << " never reaches the common loudness";
        }
    }
}

TEST_F(SoundFamilies, VoiceLinesOfOneRecipeDifferByName) {
    // The entries differ in nothing but the file name, so any difference in sound has to come from
    // it.
    writeSounds(R"({"file": "expressions/1.mp3", "family": "voice"},
                   {"file": "expressions/2.mp3", "family": "voice"})");
    ASSERT_TRUE(run().errors.empty());
    std::vector<Sint16> first = decode("expressions/1.mp3");
    std::vector<Sint16> second = decode("expressions/2.mp3");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // Lengths may differ, so only the shared part is compared. The checks above keep this divisor
    // of the mean from being zero.
    std::size_t common = std::min(first.size(), second.size());
    double difference = 0;
    for (std::size_t i = 0; i < common; ++i)
        difference += std::abs(first[i] - second[i]);
    EXPECT_GT(difference / common, 500.0);
}

TEST_F(SoundFamilies, SameRecipeGivesTheSameFileOnEveryBuild) {
    writeSounds(R"({"file": "sounds/bg.mp3", "family": "music", "seconds": 2})");
    ASSERT_TRUE(run().errors.empty());
    // Holds the encoded bytes in memory, since the output folder is deleted before the second run.
    std::string first = read(out_ / "sounds/bg.mp3");
    std::filesystem::remove_all(out_);
    ASSERT_TRUE(run().errors.empty());
    EXPECT_EQ(read(out_ / "sounds/bg.mp3"), first);
}

}  // namespace contentgen::test
