// Synthesising a sound recipe into mono samples, and writing them as MP3 through LAME.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/content-gen/Recipes.h"

namespace contentgen {

inline constexpr int kSampleRate = 44100;  // Hz; every placeholder sound is mono at this rate

// Every sound is made as loud as every other: the RMS of its loudest 0.4 s (of all of it, if
// shorter) is -16 dBFS. A sound whose peaks would then pass -6.5 dBFS is made quieter, so that
// each keeps the headroom for several to meet in the mix.
inline constexpr double kLoudnessWindow = 0.4;    // seconds
inline constexpr double kLoudnessTarget = 0.158;  // -16 dBFS
inline constexpr double kPeakLimit = 0.473;       // -6.5 dBFS
// Matching never takes a sound more than 9.5 dB under the level it was first made at (its peak
// at 0.85 of full scale): with the mixer's +4 dB, a sound alone plays at most 5.5 dB quieter
// than it did, and the loudest (the chirps) stay a little over the target instead.
inline constexpr double kQuietestPeak = 0.85 * 0.335;
// Where MP3 encoding lifts a peak over -6.2 dBFS, saveMp3 encodes the sound again quieter, so
// that every file decodes with its peaks under -6 dBFS.
inline constexpr double kDecodedPeakLimit = 0.49;

// The recipe's family recipe, varied a little by a hash of the file name (pitch, length, the
// melody or vowels picked) unless the manifest fixed them, matched in loudness as above.
// Samples in -1..1.
std::vector<float> synthesizeSound(const SoundRecipe& recipe);

// Encodes mono samples at kSampleRate as a constant-rate MP3 without tags, decoded peaks at
// most kDecodedPeakLimit. Returns false and sets `error` on failure.
bool saveMp3(const std::vector<float>& samples, const std::filesystem::path& path,
             std::string& error);

}  // namespace contentgen
