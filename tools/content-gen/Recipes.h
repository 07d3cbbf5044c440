// What one placeholder is made from: a picture recipe or a sound recipe, with every default
// already filled in, so that the recipe's key alone decides whether an output must be remade.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/content-gen/Color.h"

namespace contentgen {

enum class Shape {
    Rect,
    RoundRect,
    Circle,
    Ellipse,
    Star,
    Heart,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Frame,
    None,
};

// The manifest's name of a shape ("roundrect", "arrow-left", ...), and back (nullopt if unknown).
const char* shapeName(Shape shape);
std::optional<Shape> shapeFromName(const std::string& name);

struct PictureRecipe {
    std::string file;  // relative output path, e.g. "levelupNumebrs/3.png"
    int width = 64;    // pixels
    int height = 64;
    Shape shape = Shape::RoundRect;
    Rgba color;                   // fill (the band of a frame)
    std::string label;            // drawn centred; empty for none
    Rgba textColor;               // label colour
    std::optional<Rgba> outline;  // border colour; nullopt for no border
    int lineWidth = 0;            // border (and frame band) width in pixels
    double alpha = 1.0;           // opacity of the whole picture, 0 to 1

    // Every field in one line; equal keys make equal pictures.
    std::string key() const;
};

enum class SoundFamily {
    Music,
    Jingle,
    Chord,
    Tone,
    Click,
    ChirpUp,
    ChirpDown,
    Noise,
    Voice,
};

const char* familyName(SoundFamily family);
std::optional<SoundFamily> familyFromName(const std::string& name);

// Family defaults, before the per-name variation.
double defaultSeconds(SoundFamily family);
double defaultFrequency(SoundFamily family);
// Whether the family plays a sequence of notes, so that "notes" means something for it.
bool familyTakesNotes(SoundFamily family);

struct SoundRecipe {
    std::string file;  // relative output path, e.g. "sounds/bg.mp3"
    SoundFamily family = SoundFamily::Tone;
    double seconds = 0;           // length
    double frequency = 0;         // base pitch in Hz
    std::vector<double> notes;    // Hz, 0 for a rest; empty: the family picks from the name
    bool secondsGiven = false;    // an explicit length is kept exactly, without variation
    bool frequencyGiven = false;  // an explicit pitch is kept exactly, without variation

    std::string key() const;
};

}  // namespace contentgen
