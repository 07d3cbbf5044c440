// Synthesising a sound recipe into mono samples, and writing them as MP3 through LAME.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/content-gen/Recipes.h"

namespace contentgen {

inline constexpr int kSampleRate = 44100;  // Hz; every placeholder sound is mono at this rate

// The recipe's family recipe, varied a little by a hash of the file name (pitch, length, the
// melody or vowels picked) unless the manifest fixed them. Samples in -1..1, peak about 0.85.
std::vector<float> synthesizeSound(const SoundRecipe& recipe);

// Encodes mono samples at kSampleRate as a constant-rate MP3 without tags. Returns false and
// sets `error` on failure.
bool saveMp3(const std::vector<float>& samples, const std::filesystem::path& path,
             std::string& error);

}  // namespace contentgen
