// Reading the picture and sound manifests ("pictures.json", "sounds.json") into recipes.
//
// Every problem becomes one line in `errors` ("<manifest>:<line>: ..." for bad JSON,
// "<manifest>: entry N (\"file\"): ..." for a bad entry); a bad entry is left out and the others
// are still read, so one typo does not blank every placeholder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/content-gen/Recipes.h"

namespace contentgen {

// Manifests are the content folder's top-level files "pictures*.json" and "sounds*.json"
// (pictures.json, pictures-level1.json, ...), so each screen's pictures can have a file of its own.
inline constexpr const char* kPictureStem = "pictures";
inline constexpr const char* kSoundStem = "sounds";
// The web page's icons, drawn from the generated pictures (WebIcons.h).
inline constexpr const char* kWebIconManifest = "web-icons.json";

// Whether `name` (a file name) is a manifest of the given stem.
bool isManifestName(const std::string& name, const char* stem);

struct Manifests {
    std::vector<PictureRecipe> pictures;
    std::vector<SoundRecipe> sounds;
};

// Reads every manifest of a content folder; a manifest that does not exist counts as empty.
// A file named twice (in one manifest or across both) is an error for the later entry.
Manifests loadManifests(const std::filesystem::path& contentDir, std::vector<std::string>& errors);

std::vector<PictureRecipe> loadPictureManifest(const std::filesystem::path& manifest,
                                               std::vector<std::string>& errors);
std::vector<SoundRecipe> loadSoundManifest(const std::filesystem::path& manifest,
                                           std::vector<std::string>& errors);

// The frequency in Hz of a note name such as "C4", "F#5" or "Bb3" (A4 = 440 Hz), 0 for the rest
// "-"; nullopt for anything else.
std::optional<double> noteFrequency(const std::string& name);

}  // namespace contentgen
