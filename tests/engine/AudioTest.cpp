// The audio engine over the recording backend (ids, stopping, the music channel's volume, missing
// files) and over SDL_mixer on the dummy driver (real decoding, channels running out).
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/MixLevels.h"
#include "engine/audio/MixPacer.h"
#include "engine/audio/MixerBackend.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/base/ContentError.h"
#include "engine/io/FileUtils.h"
#include "support/DiskMixer.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Writes a mono 16-bit PCM WAV file holding a sine tone of `amplitude` (of full scale).
void writeSineWav(const fs::path& path, double seconds, int rate = 22050, double hertz = 440,
                  double amplitude = 0.5) {
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto put16 = [&out](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    out.write("RIFF", 4);
    put32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<std::uint32_t>(rate));
    put32(static_cast<std::uint32_t>(rate * 2));
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        double v = amplitude * std::sin(2 * M_PI * hertz * i / rate);
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767)));
    }
}

// An asset root of its own with "sounds" on the search path, and a fresh engine; the global
// file settings and the engine are put back afterwards.
class AudioFixture : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs in parallel from sharing, and deleting,
        // each other's folder.
        root_ = fs::temp_directory_path() /
                ("audio-test-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_ / "sounds");
        writeSineWav(root_ / "sounds" / "tap.wav", 0.3);
        writeSineWav(root_ / "sounds" / "bg.wav", 0.3);
        FileUtils& files = FileUtils::instance();
        // Read before the settings are changed below, so that TearDown() can put the originals
        // back.
        savedRoot_ = files.assetRoot();
        savedSearch_ = files.searchPaths();
        files.setAssetRoot(root_.string());
        files.setSearchPaths({"sounds"});
        AudioEngine::instance().reset();
        // The error count is global, so it starts from zero here for tests that expect an exact
        // number.
        resetContentErrorCount();
        observer_ = AudioEngine::instance().addObserver(
            [this](const AudioEvent& event) { events_.push_back(event); });
    }
    void TearDown() override {
        // The observer's lambda holds `this`, so it must be gone before the fixture is destroyed.
        AudioEngine::instance().removeObserver(observer_);
        AudioEngine::instance().reset();
        FileUtils::instance().setAssetRoot(savedRoot_);
        FileUtils::instance().setSearchPaths(savedSearch_);
        // With an error code, a folder that cannot be deleted does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    static AudioEngine& audio() { return AudioEngine::instance(); }
    // For tests that run on the recording backend: after a switch to the mixer the cast to a
    // reference would throw std::bad_cast.
    static RecordingBackend& recording() {
        return dynamic_cast<RecordingBackend&>(AudioEngine::instance().backend());
    }
    std::string soundPath(const std::string& file) const {
        return (root_ / "sounds" / file).string();
    }

    fs::path root_;
    std::vector<AudioEvent> events_;

private:
    std::string savedRoot_;
    std::vector<std::string> savedSearch_;
    std::size_t observer_ = 0;
};

using AudioEngineTest = AudioFixture;
using MixerBackendTest = AudioFixture;

}  // namespace

TEST_F(AudioEngineTest, EffectIdsAreNonZeroAndNeverRepeatEvenAfterAReset) {
    std::set<unsigned> ids;
    // Even turns loop and odd turns play once, so both kinds draw their ids from the same check.
    for (int i = 0; i < 5; ++i)
        ids.insert(audio().playEffect("tap.wav", i % 2 == 0));
    audio().reset();
    ids.insert(audio().playEffect("tap.wav"));
    // Five ids before the reset and one after it make six only if none was handed out twice. Zero
    // is kept for an effect that did not play.
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(ids.count(0), 0u);
}

TEST_F(AudioEngineTest, FindsSoundsThroughTheSearchPathsAndReportsTheNameTheGameUsed) {
    // The same file is reached once with its folder and once through the "sounds" search path. The
    // backend gets the full path both times, while the event keeps the name as it was asked for.
    for (const std::string name : {"sounds/tap.wav", "tap.wav"}) {
        SCOPED_TRACE(name);
        // Both logs are emptied on each pass, so the counts of one below belong to this name
        // alone.
        events_.clear();
        recording().clear();
        unsigned id = audio().playEffect(name, false, 1, 0.5f, 0.25f);
        ASSERT_NE(id, 0u);
        ASSERT_EQ(recording().effectsPlayed().size(), 1u);
        const RecordingBackend::Call call = recording().effectsPlayed()[0];
        EXPECT_EQ(call.path, soundPath("tap.wav"));
        EXPECT_EQ(call.id, id);
        EXPECT_FLOAT_EQ(call.pan, 0.5f);
        EXPECT_FLOAT_EQ(call.volume, 0.25f);
        ASSERT_EQ(events_.size(), 1u);
        EXPECT_EQ(events_[0].kind, AudioEventKind::effect);
        EXPECT_EQ(events_[0].path, name);
        EXPECT_EQ(events_[0].resolvedPath, soundPath("tap.wav"));
        EXPECT_EQ(events_[0].id, id);
    }
    EXPECT_EQ(contentErrorCount(), 0u);
}

TEST_F(AudioEngineTest, LoopingEffectsPlayUntilStoppedAndOneShotsAreOverAtOnce) {
    unsigned once = audio().playEffect("tap.wav");
    unsigned loopA = audio().playEffect("tap.wav", true);
    unsigned loopB = audio().playEffect("tap.wav", true);
    // The recording backend makes no sound and has no running time, so an effect that does not
    // loop counts as finished immediately.
    EXPECT_FALSE(audio().isEffectPlaying(once));
    EXPECT_EQ(recording().loopingEffects(), (std::vector<unsigned>{loopA, loopB}));

    audio().stopEffect(loopA);
    audio().stopEffect(loopA);  // twice, and an id that never played: both harmless
    audio().stopEffect(0);
    EXPECT_FALSE(audio().isEffectPlaying(loopA));
    EXPECT_TRUE(audio().isEffectPlaying(loopB));

    // A second loop beside loopB, so that stopping all effects has more than one to end.
    unsigned loopC = audio().playEffect("tap.wav", true);
    audio().stopAllEffects();
    EXPECT_FALSE(audio().isEffectPlaying(loopB));
    EXPECT_FALSE(audio().isEffectPlaying(loopC));
    EXPECT_TRUE(recording().loopingEffects().empty());
    EXPECT_EQ(events_.back().kind, AudioEventKind::stopAllEffects);
}

TEST_F(AudioEngineTest, MusicVolumeBelongsToTheChannelAndTheTrackRunsOnSilently) {
    // Switched off before any track: the track starts at 0 and keeps running.
    audio().setBackgroundMusicVolume(0);
    audio().playBackgroundMusic("sounds/bg.wav");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(recording().music(), soundPath("bg.wav"));
    EXPECT_TRUE(recording().musicLoops());
    EXPECT_FLOAT_EQ(recording().musicVolume(), 0);
    EXPECT_FLOAT_EQ(recording().calls().back().volume, 0);  // the play call saw volume 0

    // Switched on again: the same track only gets louder; it is not started afresh.
    recording().clear();
    audio().setBackgroundMusicVolume(1);
    EXPECT_EQ(recording().calls().size(), 1u);
    EXPECT_EQ(recording().calls()[0].what, RecordingBackend::What::musicVolume);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(events_.back().kind, AudioEventKind::musicVolume);
    EXPECT_FLOAT_EQ(events_.back().volume, 1);
}

TEST_F(AudioEngineTest, VolumesAndGainAreClampedAndNanMeansSilence) {
    struct Case {
        float given, expected;
    };
    // NaN needs a case of its own because it compares false with both limits, so an ordinary clamp
    // would let it through.
    for (Case c : {Case{-0.5f, 0}, Case{1.5f, 1}, Case{0.4f, 0.4f}, Case{NAN, 0}}) {
        SCOPED_TRACE(c.given);
        audio().setBackgroundMusicVolume(c.given);
        audio().setEffectsVolume(c.given);
        audio().playEffect("tap.wav", false, 1, 0, c.given);
        EXPECT_FLOAT_EQ(audio().backgroundMusicVolume(), c.expected);
        EXPECT_FLOAT_EQ(recording().musicVolume(), c.expected);
        EXPECT_FLOAT_EQ(recording().effectsVolume(), c.expected);
        // The effect's own gain is recorded, not its product with the effects volume: with 0.4 for
        // both, 0.4 is expected here and not 0.16.
        EXPECT_FLOAT_EQ(recording().effectsPlayed().back().volume, c.expected);
    }
}

TEST_F(AudioEngineTest, ANewBackendTakesOverBothVolumes) {
    audio().setBackgroundMusicVolume(0);
    audio().setEffectsVolume(0.5f);
    // From here on recording() returns the new backend, which no test code has given a volume; the
    // values below can only have come from the engine.
    audio().setBackend(std::make_unique<RecordingBackend>());
    EXPECT_FLOAT_EQ(recording().musicVolume(), 0);
    EXPECT_FLOAT_EQ(recording().effectsVolume(), 0.5f);
}

TEST_F(AudioEngineTest, AMissingFileIsOneContentErrorAndPlaysNothing) {
    audio().playBackgroundMusic("bg.wav");
    // The track started above stays, but its call and event are cleared so that the checks below
    // see just the two failed attempts.
    recording().clear();
    events_.clear();

    EXPECT_EQ(audio().playEffect("sounds/missing.mp3", true), 0u);
    EXPECT_EQ(contentErrorCount(), 1u);
    audio().playBackgroundMusic("missing.mp3");
    EXPECT_EQ(contentErrorCount(), 2u);

    // Neither attempt reached the backend: the lookup failed first.
    EXPECT_TRUE(recording().calls().empty());
    EXPECT_EQ(recording().music(), soundPath("bg.wav"));  // the running track is left alone
    // Observers still hear of a sound that could not be found, with an empty resolved path and the
    // id 0.
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0].path, "sounds/missing.mp3");
    EXPECT_EQ(events_[0].resolvedPath, "");
    EXPECT_EQ(events_[0].id, 0u);
    EXPECT_EQ(events_[1].kind, AudioEventKind::music);
    EXPECT_EQ(events_[1].resolvedPath, "");
}

// --- SDL_mixer on the dummy audio driver -------------------------------------------------------

TEST_F(MixerBackendTest, DecodesAWavIntoAudibleSamplesInTheDeviceFormat) {
    auto mixer = MixerBackend::create();
    ASSERT_NE(mixer, nullptr);
    const MixerBackend::DeviceFormat& format = mixer->deviceFormat();
    // The loop below reads the bytes as native 16-bit samples, which is right for this format
    // alone.
    ASSERT_EQ(format.format, AUDIO_S16SYS);

    std::span<const std::uint8_t> bytes = mixer->decodedSamples(soundPath("tap.wav"));
    // 0.3 s of 22.05 kHz mono, converted to the device's rate and channel count.
    const double expectedBytes = 0.3 * format.frequency * format.channels * 2;
    EXPECT_NEAR(static_cast<double>(bytes.size()), expectedBytes, expectedBytes * 0.02);
    int peak = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::int16_t sample;
        // Copied instead of cast, since a byte buffer promises no alignment for 16-bit reads.
        std::memcpy(&sample, bytes.data() + i, 2);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    // Half of the written peak is enough: it tells a real tone from silence and leaves room for
    // losses in conversion.
    EXPECT_GT(peak, 32767 / 4);  // the tone was written at half of full scale
    EXPECT_EQ(contentErrorCount(), 0u);
}

TEST_F(MixerBackendTest, PlaysEffectsAndMusicThroughTheEngine) {
    auto mixer = MixerBackend::create();
    ASSERT_NE(mixer, nullptr);
    // The engine takes over ownership, so `mixer` is empty from here on.
    audio().setBackend(std::move(mixer));

    unsigned looping = audio().playEffect("tap.wav", true, 1, -1, 0.5f);
    ASSERT_NE(looping, 0u);
    EXPECT_TRUE(audio().isEffectPlaying(looping));
    audio().stopEffect(looping);
    EXPECT_FALSE(audio().isEffectPlaying(looping));

    // At volume 0 the track must still count as playing, on the real mixer as on the recording
    // one.
    audio().setBackgroundMusicVolume(0);
    audio().playBackgroundMusic("bg.wav");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(contentErrorCount(), 0u);
}

TEST_F(MixerBackendTest, WhenChannelsRunOutTheOldestOneShotMakesWay) {
    // Five seconds is long enough for the one-shots to be still running when they are checked; the
    // 0.3 s tap could have ended by itself.
    writeSineWav(root_ / "sounds" / "long.wav", 5);
    auto mixer = MixerBackend::create(3);
    ASSERT_NE(mixer, nullptr);
    audio().setBackend(std::move(mixer));

    // The loop and the first two long sounds fill the three channels. The third then takes the
    // channel of `first`, the oldest one-shot, although the loop is older still.
    unsigned loop = audio().playEffect("tap.wav", true);
    unsigned first = audio().playEffect("long.wav");
    unsigned second = audio().playEffect("long.wav");
    unsigned third = audio().playEffect("long.wav");
    ASSERT_NE(third, 0u);
    EXPECT_TRUE(audio().isEffectPlaying(loop));
    EXPECT_FALSE(audio().isEffectPlaying(first));
    EXPECT_TRUE(audio().isEffectPlaying(second));
    EXPECT_TRUE(audio().isEffectPlaying(third));

    // With every channel looping, a new effect gets no channel.
    audio().stopAllEffects();
    for (int i = 0; i < 3; ++i)
        audio().playEffect("tap.wav", true);
    // Loops are not cut off to make room, so the request is refused with the id 0.
    EXPECT_EQ(audio().playEffect("tap.wav"), 0u);
}

TEST_F(MixerBackendTest, AnUndecodableFileIsOneContentError) {
    // The file exists and is found by the search, so the failure comes from decoding, a later step
    // than in the test for a name that is not there.
    std::ofstream(root_ / "sounds" / "broken.wav") << "not a sound at all";
    auto mixer = MixerBackend::create();
    ASSERT_NE(mixer, nullptr);
    audio().setBackend(std::move(mixer));

    EXPECT_EQ(audio().playEffect("broken.wav"), 0u);
    EXPECT_EQ(contentErrorCount(), 1u);
    // Music is decoded on a path of its own, and it too must add exactly one error and leave
    // nothing playing.
    audio().playBackgroundMusic("broken.wav");
    EXPECT_EQ(contentErrorCount(), 2u);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

// --- The mixed stream, paced on SDL's disk driver ---------------------------------------------

namespace {

// The mixer on the disk driver, installed in the engine, with a pacer that keeps every block.
class PacedMixerTest : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        // A quiet tone: alone it stays under the limiter's threshold after the master gain.
        writeSineWav(root_ / "sounds" / "quiet.wav", 0.3, 22050, 440, 0.4);
        std::unique_ptr<MixerBackend> mixer = testsupport::openDiskMixer();
        ASSERT_NE(mixer, nullptr) << "no mixer on SDL's disk driver";
        MixerBackend& device = *mixer;
        frequency_ = device.deviceFormat().frequency;
        channels_ = device.deviceFormat().channels;
        ASSERT_EQ(channels_, 2);
        audio().setBackend(std::move(mixer));
        pacer_ = MixPacer::attach(device, [this](const MixerBackend::MixBlock& block) {
            samples_.insert(samples_.end(), block.samples.begin(), block.samples.end());
            clippedInSum_ += block.clippedInSum;
        });
        ASSERT_NE(pacer_, nullptr);
    }
    void TearDown() override {
        pacer_.reset();
        AudioFixture::TearDown();
    }

    // Levels of one channel (0 left, 1 right) over [from, to) seconds of what was mixed.
    MixLevels levels(int channel, double from, double to) const {
        MixLevels levels;
        const auto first = static_cast<std::size_t>(from * frequency_);
        const auto last = std::min(static_cast<std::size_t>(to * frequency_), frames());
        for (std::size_t frame = first; frame < last; ++frame) {
            std::int16_t sample = samples_[frame * 2 + static_cast<std::size_t>(channel)];
            levels.add(std::span<const std::int16_t>(&sample, 1));
        }
        return levels;
    }
    std::size_t frames() const { return samples_.size() / 2; }
    // The first frame at which a channel sounds, or frames() if it never does.
    std::size_t firstSound(int channel) const {
        for (std::size_t frame = 0; frame < frames(); ++frame)
            if (samples_[frame * 2 + static_cast<std::size_t>(channel)] != 0)
                return frame;
        return frames();
    }

    std::unique_ptr<MixPacer> pacer_;
    std::vector<std::int16_t> samples_;  // filled on the audio thread within mixUntil
    std::size_t clippedInSum_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
};

}  // namespace

TEST_F(PacedMixerTest, MixesOnlyAsFarAsTheGameClockAndStartsASoundAtTheNextBlock) {
    audio().playEffect("quiet.wav", false, 1, -1);  // left only
    // However long the game takes over a frame, the device waits for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pacer_->mixedSeconds(), 0);

    const double firstFrame = 1.0 / 30;
    ASSERT_TRUE(pacer_->mixUntil(firstFrame));
    audio().playEffect("quiet.wav", false, 1, 1);  // right only, one frame later
    ASSERT_TRUE(pacer_->mixUntil(0.5));
    EXPECT_GE(pacer_->mixedSeconds(), 0.5);
    EXPECT_LT(pacer_->mixedSeconds(), 0.5 + 1024.0 / frequency_);

    // Each sound starts with the first block mixed after it was asked for: the blocks that
    // begin before the first frame's end were mixed before the right one was played.
    const std::size_t block = 1024;
    const std::size_t firstBlocks = (static_cast<std::size_t>(firstFrame * frequency_) / block + 1);
    // (A sine starts at 0, so its first sample may be silent.)
    EXPECT_LT(firstSound(0), 3u);
    EXPECT_GE(firstSound(1), firstBlocks * block);
    EXPECT_LT(firstSound(1), firstBlocks * block + 3);
    EXPECT_EQ(levels(0, 0.32, 0.5).peak, 0) << "the left tone is over by 0.3 s";

    // Frame after frame, never a block ahead of the clock.
    for (int frame = 16; frame < 300; ++frame) {
        ASSERT_TRUE(pacer_->mixUntil(frame / 30.0));
        ASSERT_LT(pacer_->mixedSeconds(), frame / 30.0 + 1024.0 / frequency_) << "frame " << frame;
    }
}

TEST_F(PacedMixerTest, OneSoundKeepsItsLevelAndSoundsThatMeetStayUnderFullScale) {
    // One tone alone: the master gain and nothing else (0.4 of full scale, +4 dB).
    audio().playEffect("quiet.wav");
    ASSERT_TRUE(pacer_->mixUntil(0.5));
    EXPECT_NEAR(levels(0, 0, 0.3).peak, 0.4 * 1.585, 0.01);

    // Four of them at once, in phase: the limiter holds the sum under -0.5 dBFS, and the mixer's
    // own sum has room for it.
    for (int i = 0; i < 4; ++i)
        audio().playEffect("quiet.wav");
    ASSERT_TRUE(pacer_->mixUntil(1.0));
    MixLevels together = levels(0, 0.5, 1.0);
    EXPECT_GT(together.peakDb(), -1.5) << "the limiter held the sum down too far";
    EXPECT_LT(together.peak, 0.945);
    EXPECT_EQ(together.clipped, 0u);
    EXPECT_EQ(clippedInSum_, 0u);
}
