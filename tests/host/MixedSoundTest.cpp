// The game's sound through the real mixer: the launch, the menu and every level's play script,
// mixed by SDL_mixer on SDL's disk driver block for block on the virtual clock, must never reach
// full scale. Each run prints its peak and loudness.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/MixLevels.h"
#include "engine/audio/MixPacer.h"
#include "engine/audio/MixerBackend.h"
#include "engine/core/Director.h"
#include "host/FrameLoop.h"
#include "host/GameSession.h"
#include "host/ScriptRunner.h"
#include "host/ScriptedGameWorld.h"
#include "support/DiskMixer.h"

namespace {

struct MixedRun {
    const char* name;
    const char* script;  // under tests/playthrough, without ".play"; "" for a bare launch
};

// The launch runs long enough for the menu's welcome line over the music.
constexpr double kLaunchSeconds = 12;
// The stretch of a run also measured on its own (the first seconds of a level are the busiest).
constexpr double kOpeningSeconds = 20;

const MixedRun kRuns[] = {
    {"launch", ""},
    {"menu", "menuToLevel"},
    {"level1", "level1"},
    {"level2", "level2Groom"},
    {"level3", "level3Ring"},
    {"level4", "level4"},
    {"level5", "level5"},
    {"level6", "level6MakeUp"},
    {"level7", "level7DressUp"},
    {"level8", "level8"},
    {"level9", "level9"},
    {"level10", "level10"},
};

void PrintTo(const MixedRun& run, std::ostream* out) {
    *out << run.name;
}

class MixedSound : public ScriptedGameWorld, public testing::WithParamInterface<MixedRun> {
protected:
    void TearDown() override {
        engine::Director::instance().removeFrameHook(hook_);
        pacer_.reset();
        engine::AudioEngine::instance().reset();
        ScriptedGameWorld::TearDown();
    }

    // The mixer on the disk driver, writing nowhere and never waiting, paced by the frames.
    void openPacedMixer() {
        std::unique_ptr<engine::MixerBackend> mixer = testsupport::openDiskMixer();
        ASSERT_TRUE(mixer) << "no mixer on SDL's disk driver";
        ASSERT_TRUE(mixer->hasMp3());
        engine::MixerBackend& device = *mixer;
        engine::AudioEngine::instance().setBackend(std::move(mixer));
        const double frames = device.deviceFormat().frequency;
        const int channels = device.deviceFormat().channels;
        pacer_ = engine::MixPacer::attach(device, [this, frames, channels](const auto& block) {
            whole_.add(block.samples);
            clippedInSum_ += block.clippedInSum;
            if (blockStart_ < kOpeningSeconds)
                opening_.add(block.samples);
            blockStart_ += static_cast<double>(block.samples.size()) / channels / frames;
        });
        ASSERT_TRUE(pacer_);
        engine::Director& director = engine::Director::instance();
        hook_ = director.addFrameHook([this, &director] {
            if (!pacer_->mixUntil(director.totalTime()))
                stuck_ = true;
        });
    }

    void play(const MixedRun& run) {
        host::GameSession game;
        if (!*run.script) {
            game.launch();
            host::advanceHeadless(kLaunchSeconds);
            return;
        }
        host::ParsedScript script = readScript(run.script);
        ASSERT_TRUE(script.ok()) << run.script;
        host::ScriptRunner runner(game, renderer_.get());
        runner.screenshotFolder = files_.string();
        host::ScriptResult result = runner.run(script);
        EXPECT_EQ(result.status, 0) << result.failure;
    }

    std::unique_ptr<engine::MixPacer> pacer_;
    std::size_t hook_ = 0;
    bool stuck_ = false;
    // Written on the audio thread while the main thread waits in mixUntil.
    engine::MixLevels whole_, opening_;
    std::uint64_t clippedInSum_ = 0;
    double blockStart_ = 0;
};

}  // namespace

TEST_P(MixedSound, NeverReachesFullScale) {
    const MixedRun& run = GetParam();
    openPacedMixer();
    if (HasFatalFailure())
        return;
    play(run);
    engine::Director& director = engine::Director::instance();
    ASSERT_TRUE(pacer_->mixUntil(director.totalTime()));
    ASSERT_FALSE(stuck_) << "the mixer stopped following the frames";
    EXPECT_NEAR(pacer_->mixedSeconds(), director.totalTime(), 0.05);

    std::printf(
        "%-8s %6.1f s  peak %6.2f dBFS  RMS %6.2f dBFS  clipped %llu (in the sum %llu)  "
        "first %.0f s: RMS %6.2f dBFS, clipped %llu\n",
        run.name, pacer_->mixedSeconds(), whole_.peakDb(), whole_.rmsDb(),
        static_cast<unsigned long long>(whole_.clipped),
        static_cast<unsigned long long>(clippedInSum_), kOpeningSeconds, opening_.rmsDb(),
        static_cast<unsigned long long>(opening_.clipped));
    EXPECT_GT(whole_.peak, 0) << "nothing sounded";
    EXPECT_EQ(whole_.clipped, 0u) << "samples at full scale in the output";
    EXPECT_EQ(clippedInSum_, 0u) << "samples cut at full scale in the mixer's sum";
}

INSTANTIATE_TEST_SUITE_P(LaunchMenuAndLevels, MixedSound, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<MixedRun>& info) {
                             return std::string(info.param.name);
                         });
