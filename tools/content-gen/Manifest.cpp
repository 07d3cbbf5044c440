// Picture and sound manifests: each entry checked field by field, defaults filled in.
#include "tools/content-gen/Manifest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "tools/content-gen/Hash.h"
#include "tools/content-gen/ManifestReader.h"

namespace contentgen {

namespace {

// Turns manifest entries into complete recipes or error messages. Each manifest goes through
// loadList, which gives every object entry its own EntryReader and hands it to readPicture or
// readSound; these let given fields override defaults and return nothing once the reader has
// failed. Reading goes on after a bad field, so one run can report several problems of an entry.
// loadManifests does this for the sorted manifests of a folder and drops repeated file names.
constexpr int kLargestPicture = 4096;
constexpr double kLongestSound = 120.0;

// Fill colours for pictures that name none: saturated enough to tell neighbours apart.
constexpr std::array<const char*, 12> kPalette{
    "#3b7dd8", "#e0533d", "#47a84b", "#f2a81d", "#8e5cc4", "#1fa6a0",
    "#d8467f", "#6d7f8f", "#c77a2e", "#4f5fd6", "#9bb02a", "#b8483a",
};

// Takes a zero-based index and counts from 1 in the message: index 0 with "ui/play.png" reads as
// entry 1 ("ui/play.png"). The name is left out while it is still unknown.
std::string where(const std::filesystem::path& manifest, std::size_t index,
                  const std::string& file) {
    std::string text = manifest.string() + ": entry " + std::to_string(index + 1);
    if (!file.empty())
        text += " (\"" + file + "\")";
    return text;
}

// The bare name of a file, without folders and extension: the default label.
std::string stem(const std::string& file) {
    std::size_t slash = file.rfind('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    // Searched after the folders are cut off, so a dot in a folder name does no harm. Only the
    // last extension goes: "ui/a.b.png" gives "a.b".
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Empty both for an absent field and for a bad one. Callers then keep their default, and in the
// bad case the recorded error drops the entry at the end.
std::optional<Rgba> readColor(EntryReader& reader, const char* field) {
    auto text = reader.text(field);
    if (!text)
        return std::nullopt;
    auto color = parseColor(*text);
    if (!color)
        reader.error("bad colour \"" + *text + "\" in \"" + field +
                     "\" (use #rgb, #rrggbb or #rrggbbaa)");
    return color;
}

// Reads "file" first so that later messages can name the entry. Returns false when the entry
// has no usable file name.
bool readFile(EntryReader& reader, const std::filesystem::path& manifest, std::size_t index,
              const char* extension, std::string& file) {
    auto text = reader.text("file");
    if (!text) {
        // A "file" of the wrong type has already been reported by text(), so only a missing one
        // needs a message here.
        if (!reader.failed())
            reader.error("no \"file\"");
        return false;
    }
    file = *text;
    reader.setWhere(where(manifest, index, file));
    std::string problem = fileNameProblem(file, extension);
    if (!problem.empty()) {
        reader.error(problem);
        return false;
    }
    return true;
}

std::optional<PictureRecipe> readPicture(EntryReader& reader, const std::filesystem::path& manifest,
                                         std::size_t index) {
    PictureRecipe picture;
    // A bad name does not stop the reading; the result is kept so that the other fields are still
    // checked before the entry is refused.
    bool fileOk = readFile(reader, manifest, index, ".png", picture.file);

    if (auto size = reader.size("size", kLargestPicture)) {
        picture.width = size->first;
        picture.height = size->second;
    }
    if (auto name = reader.text("shape")) {
        auto shape = shapeFromName(*name);
        if (shape)
            picture.shape = *shape;
        else
            reader.error("unknown shape \"" + *name +
                         "\" (rect, roundrect, circle, ellipse, star, heart, arrow-left, "
                         "arrow-right, arrow-up, arrow-down, frame, none)");
    }
    // The file name picks the default, not the entry's position, so adding or moving entries
    // leaves the other pictures' colours alone. It is set before "color" is read, which may
    // replace it.
    picture.color = *parseColor(kPalette[hashText(picture.file) % kPalette.size()]);
    if (auto color = readColor(reader, "color"))
        picture.color = *color;

    // Frame and None leave no filled area behind the text, so they get neither the dark-text
    // choice nor a default outline. A frame is still labelled with its file name; None has text
    // only if "label" gives it.
    bool filled = picture.shape != Shape::Frame && picture.shape != Shape::None;
    picture.label = picture.shape == Shape::None ? std::string() : stem(picture.file);
    if (auto label = reader.text("label"))
        picture.label = *label;

    // Has to follow the reading of "color", since the default text colour depends on the final
    // fill: dark grey above a luminance of 0.6, white otherwise.
    bool lightFill = filled && luminance(picture.color) > 0.6;
    picture.textColor = lightFill ? Rgba{32, 32, 32, 255} : Rgba{255, 255, 255, 255};
    if (auto color = readColor(reader, "textColor"))
        picture.textColor = *color;

    if (filled)
        picture.outline = darker(picture.color, 0.4);
    if (reader.has("outline")) {
        auto text = reader.text("outline");
        // "none" removes the default outline. In the other branch the comma expression stores the
        // parsed colour first and then tests whether parsing left it empty.
        if (text && *text == "none")
            picture.outline.reset();
        else if (text && (picture.outline = parseColor(*text), !picture.outline))
            reader.error("bad colour \"" + *text + "\" in \"outline\" (or \"none\")");
    }

    int shortSide = std::min(picture.width, picture.height);
    // A shorter side of 400 gives 10 for a frame and 12 for other shapes; at 64 the minimum of 4
    // applies to the frame and the others get 2.
    picture.lineWidth =
        picture.shape == Shape::Frame ? std::max(4, shortSide / 40) : std::max(2, shortSide / 32);
    if (auto width = reader.number("lineWidth")) {
        // The limit is compared as a fraction: a shorter side of 5 allows up to 2.5, so 2 passes
        // and 3 is refused. 3.0 counts as whole, 2.5 does not.
        if (*width < 0 || *width > shortSide / 2.0 || std::floor(*width) != *width)
            reader.error(
                "\"lineWidth\" must be a whole number of pixels from 0 to half the "
                "shorter side");
        else
            picture.lineWidth = static_cast<int>(*width);
    }
    if (auto alpha = reader.number("alpha")) {
        if (*alpha < 0 || *alpha > 1)
            reader.error("\"alpha\" must be from 0 to 1");
        else
            picture.alpha = *alpha;
    }
    // Has to come after the last read, because any field not asked for by then is reported as
    // unknown, and before failed() is tested, because those reports also refuse the entry.
    reader.finish();
    if (!fileOk || reader.failed())
        return std::nullopt;
    return picture;
}

std::optional<SoundRecipe> readSound(EntryReader& reader, const std::filesystem::path& manifest,
                                     std::size_t index) {
    SoundRecipe sound;
    bool fileOk = readFile(reader, manifest, index, ".mp3", sound.file);

    // Stays false for a missing or unknown family, which keeps the "notes" check below from adding
    // a misleading second message.
    bool familyOk = false;
    if (auto name = reader.text("family")) {
        auto family = familyFromName(*name);
        if (family) {
            sound.family = *family;
            familyOk = true;
        } else {
            reader.error("unknown family \"" + *name +
                         "\" (music, jingle, chord, tone, click, chirp-up, chirp-down, noise, "
                         "voice)");
        }
    } else if (!reader.failed()) {
        // A family of the wrong type was already reported by text(), so absence is reported only
        // while the entry has no error.
        reader.error("no \"family\"");
    }
    // Both defaults depend on the family, so they follow it. The Given flags below tell a value
    // from the manifest apart from a default that happens to be equal.
    sound.seconds = defaultSeconds(sound.family);
    sound.frequency = defaultFrequency(sound.family);
    if (auto seconds = reader.number("seconds")) {
        if (*seconds <= 0 || *seconds > kLongestSound) {
            reader.error("\"seconds\" must be more than 0 and at most 120");
        } else {
            sound.seconds = *seconds;
            sound.secondsGiven = true;
        }
    }
    if (auto freq = reader.number("freq")) {
        if (*freq < 20 || *freq > 10000) {
            reader.error("\"freq\" must be from 20 to 10000 Hz");
        } else {
            sound.frequency = *freq;
            sound.frequencyGiven = true;
        }
    }
    if (auto notes = reader.texts("notes")) {
        if (familyOk && !familyTakesNotes(sound.family))
            reader.error("\"notes\" only applies to the families music, jingle and chord");
        for (const std::string& name : *notes) {
            auto freq = noteFrequency(name);
            // Tests whether there is a value, not whether it is zero: a rest is 0.0 and is kept in
            // the list so that it holds its place between the notes.
            if (!freq) {
                reader.error("bad note \"" + name +
                             "\" (use names like C4, F#5, Bb3, or - for "
                             "a rest)");
                // One bad note is enough to refuse the entry, so the rest of the list is not
                // checked.
                break;
            }
            sound.notes.push_back(*freq);
        }
    }
    reader.finish();
    if (!fileOk || reader.failed())
        return std::nullopt;
    return sound;
}

template <typename Recipe, typename ReadEntry>
std::vector<Recipe> loadList(const std::filesystem::path& manifest, const char* listKey,
                             std::vector<std::string>& errors, ReadEntry readEntry) {
    std::vector<Recipe> recipes;
    // Must outlive the loop: the list and its entries are borrowed from this root and are released
    // with it.
    JsonRef root;
    json_t* list = loadManifestList(manifest, listKey, root, errors);
    if (!list)
        return recipes;
    // Skipped entries keep their number, so "entry 3" is the third item in the manifest even when
    // the first two were bad.
    for (std::size_t i = 0; i < json_array_size(list); ++i) {
        json_t* entry = json_array_get(list, i);
        if (!json_is_object(entry)) {
            errors.push_back(where(manifest, i, "") + ": must be an object");
            continue;
        }
        // A new reader for each entry keeps the failed state and the known fields of one entry
        // from affecting the next.
        EntryReader reader(entry, where(manifest, i, ""), errors);
        if (auto recipe = readEntry(reader, manifest, i))
            recipes.push_back(std::move(*recipe));
    }
    return recipes;
}

}  // namespace

std::optional<double> noteFrequency(const std::string& name) {
    if (name == "-")
        return 0.0;
    static const std::map<char, int> kSemitones{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                {'G', 7}, {'A', 9}, {'B', 11}};
    // Note letters are upper case only, which leaves a lower-case "b" free to mean a flat in the
    // second place.
    if (name.size() < 2 || !kSemitones.count(name[0]))
        return std::nullopt;
    int semitone = kSemitones.at(name[0]);
    std::size_t pos = 1;
    if (name[pos] == '#' || name[pos] == 'b') {
        // May step outside 0 to 11 on purpose; the sum below carries it into the next octave, so
        // "B#4" equals "C5" and "Cb4" equals "B3".
        semitone += name[pos] == '#' ? 1 : -1;
        ++pos;
    }
    // Exactly one octave digit must end the name. "C#" and "C10" fail on length before the digit
    // is looked at.
    if (pos + 1 != name.size() || name[pos] < '0' || name[pos] > '8')
        return std::nullopt;
    // MIDI numbering, twelve per octave with A4 at 69. "A4" gives 12 * 5 + 9 = 69 and 440 Hz; "C4"
    // gives 60, nine semitones lower, about 261.6 Hz.
    int midi = 12 * (name[pos] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<PictureRecipe> loadPictureManifest(const std::filesystem::path& manifest,
                                               std::vector<std::string>& errors) {
    return loadList<PictureRecipe>(manifest, "pictures", errors, readPicture);
}

std::vector<SoundRecipe> loadSoundManifest(const std::filesystem::path& manifest,
                                           std::vector<std::string>& errors) {
    return loadList<SoundRecipe>(manifest, "sounds", errors, readSound);
}

bool isManifestName(const std::string& name, const char* stem) {
    std::string prefix = std::string(stem);
    return name.starts_with(prefix) && name.ends_with(".json");
}

std::vector<std::filesystem::path> manifestFiles(const std::filesystem::path& contentDir,
                                                 const char* stem) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives an empty range instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(contentDir, ec)) {
        if (entry.is_regular_file(ec) && isManifestName(entry.path().filename().string(), stem))
            files.push_back(entry.path());
    }
    // Directory order is unspecified, and sorting makes it repeatable which manifest wins a
    // duplicate name. "-" sorts before ".", so pictures-level1.json is read before pictures.json.
    std::sort(files.begin(), files.end());
    return files;
}

Manifests loadManifests(const std::filesystem::path& contentDir, std::vector<std::string>& errors) {
    Manifests manifests;
    // One output file, one recipe: a second entry for a name is dropped with an error.
    std::map<std::string, std::string> firstSeen;
    // Shares firstSeen across every manifest. Entries refused earlier never reach it, so a bad
    // entry does not block a later good one with the same file name.
    auto unique = [&](auto& recipes, const std::filesystem::path& manifest) {
        std::erase_if(recipes, [&](const auto& recipe) {
            auto [it, inserted] = firstSeen.emplace(recipe.file, manifest.string());
            if (!inserted)
                errors.push_back(manifest.string() + ": \"" + recipe.file +
                                 "\" is listed twice (first in " + it->second + ")");
            return !inserted;
        });
    };
    for (const auto& file : manifestFiles(contentDir, kPictureStem)) {
        auto pictures = loadPictureManifest(file, errors);
        unique(pictures, file);
        manifests.pictures.insert(manifests.pictures.end(), pictures.begin(), pictures.end());
    }
    for (const auto& file : manifestFiles(contentDir, kSoundStem)) {
        auto sounds = loadSoundManifest(file, errors);
        unique(sounds, file);
        manifests.sounds.insert(manifests.sounds.end(), sounds.begin(), sounds.end());
    }
    return manifests;
}

}  // namespace contentgen
