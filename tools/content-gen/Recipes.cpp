// Names, defaults and keys of the picture and sound recipes.
#include "tools/content-gen/Recipes.h"

#include <array>
#include <cstdio>
#include <utility>

namespace contentgen {

namespace {

// Two constant tables tie each Shape and SoundFamily value to its manifest name and, for sounds,
// to a default length, a default pitch and whether notes apply. The lookups in both directions
// scan these tables in order, so a name given out by one function is read back by its counterpart.
// The two key() methods flatten a recipe into one line of text through the same names, so renaming
// an entry also changes the key of every recipe that uses it.
constexpr std::array<std::pair<Shape, const char*>, 12> kShapeNames{{
    {Shape::Rect, "rect"},
    {Shape::RoundRect, "roundrect"},
    {Shape::Circle, "circle"},
    {Shape::Ellipse, "ellipse"},
    {Shape::Star, "star"},
    {Shape::Heart, "heart"},
    {Shape::ArrowLeft, "arrow-left"},
    {Shape::ArrowRight, "arrow-right"},
    {Shape::ArrowUp, "arrow-up"},
    {Shape::ArrowDown, "arrow-down"},
    {Shape::Frame, "frame"},
    {Shape::None, "none"},
}};

struct FamilyInfo {
    SoundFamily family;
    const char* name;
    double seconds;
    double frequency;
    bool takesNotes;
};

// The columns are seconds, Hz and whether notes apply. For Noise the frequency is no pitch:
// noise() uses it as the cutoff of its low-pass filter.
constexpr std::array<FamilyInfo, 9> kFamilies{{
    {SoundFamily::Music, "music", 12.0, 262.0, true},
    {SoundFamily::Jingle, "jingle", 1.6, 523.0, true},
    {SoundFamily::Chord, "chord", 1.0, 392.0, true},
    {SoundFamily::Tone, "tone", 0.35, 660.0, false},
    {SoundFamily::Click, "click", 0.09, 1500.0, false},
    {SoundFamily::ChirpUp, "chirp-up", 0.4, 500.0, false},
    {SoundFamily::ChirpDown, "chirp-down", 0.4, 500.0, false},
    {SoundFamily::Noise, "noise", 0.6, 3000.0, false},
    {SoundFamily::Voice, "voice", 1.2, 230.0, false},
}};

// A value without a row falls back to the first one, so it would take Music's name and defaults.
const FamilyInfo& info(SoundFamily family) {
    for (const auto& entry : kFamilies) {
        if (entry.family == family)
            return entry;
    }
    return kFamilies[0];
}

// Keeps six significant digits: 0.35 gives "0.35" and 261.6256 gives "261.626".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace

const char* shapeName(Shape shape) {
    for (const auto& [value, name] : kShapeNames) {
        if (value == shape)
            return name;
    }
    return "?";
}

std::optional<Shape> shapeFromName(const std::string& name) {
    for (const auto& [value, text] : kShapeNames) {
        if (name == text)
            return value;
    }
    return std::nullopt;
}

const char* familyName(SoundFamily family) {
    return info(family).name;
}

std::optional<SoundFamily> familyFromName(const std::string& name) {
    for (const auto& entry : kFamilies) {
        if (name == entry.name)
            return entry.family;
    }
    return std::nullopt;
}

double defaultSeconds(SoundFamily family) {
    return info(family).seconds;
}
double defaultFrequency(SoundFamily family) {
    return info(family).frequency;
}
bool familyTakesNotes(SoundFamily family) {
    return info(family).takesNotes;
}

std::string PictureRecipe::key() const {
    std::string key = "picture|" + file + "|" + std::to_string(width) + "x" +
                      std::to_string(height) + "|" + shapeName(shape) + "|" + colorText(color) +
                      "|" + label + "|" + colorText(textColor) + "|" +
                      (outline ? colorText(*outline) : std::string("none")) + "|" +
                      std::to_string(lineWidth) + "|" + number(alpha);
    return key;
}

std::string SoundRecipe::key() const {
    // The "!" marks a given value, because synthesizeSound varies only the others: "0.35" and
    // "0.35!" stand for different sounds.
    std::string key = "sound|" + file + "|" + familyName(family) + "|" + number(seconds) +
                      (secondsGiven ? "!" : "") + "|" + number(frequency) +
                      (frequencyGiven ? "!" : "") + "|";
    for (double note : notes)
        key += number(note) + ",";
    return key;
}

}  // namespace contentgen
