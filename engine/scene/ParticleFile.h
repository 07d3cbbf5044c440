// Emitter settings and the particle file that holds them.
//
// Particle files carry the game's ".plist" names but are JSON: one object whose fields are the
// settings below by name. Missing fields keep their defaults; unknown fields, wrong types and
// out-of-range values are errors. The format is described in content/PARTICLES.md.
#pragma once

#include <optional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {

// A colour with alpha, each channel 0..1.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color4F&) const = default;
};

// Where live particles are kept when the emitter moves.
enum class ParticlePositionType {
    Free,      // in the world: they stay where they were emitted
    Relative,  // in the emitter's space: they move with it
};

// Everything an emitter needs. Angles in degrees (0 points right, 90 up), times in seconds,
// lengths in design points, speeds in points per second. Each variance spreads its value
// evenly by up to that much either way.
struct ParticleSettings {
    static constexpr int kMaxParticlesLimit = 10000;

    int maxParticles = 100;   // live particles at most (0..kMaxParticlesLimit)
    float emissionRate = 10;  // particles per second
    float duration = -1;      // seconds of emission; -1 emits for ever
    float life = 1, lifeVariance = 0;
    float angle = 90, angleVariance = 0;
    float speed = 100, speedVariance = 0;
    Vec2 gravity;  // points per second squared
    float startSize = 16, startSizeVariance = 0;
    float endSize = 16, endSizeVariance = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};
    Vec2 sourceVariance;  // emission point spread around the emitter's position
    std::string picture;  // picture file; empty draws flat squares
    ParticlePositionType positionType = ParticlePositionType::Free;

    // Settings that emit nothing: what a missing or broken file gives.
    static ParticleSettings empty();
};

// Parses the JSON text of a particle file. `fileName` only labels messages. On failure returns
// nullopt and, when `error` is given, sets it to one line naming the file: for malformed JSON
// the line and the parser's message, else every bad field by name.
std::optional<ParticleSettings> parseParticleSettings(const std::string& text,
                                                      const std::string& fileName,
                                                      std::string* error);

// Reads and parses a particle file found through the search paths. A missing file answers
// nullopt with "<name> not found" in `error`; a bad one as parseParticleSettings does.
std::optional<ParticleSettings> loadParticleSettings(const std::string& name, std::string* error);

}  // namespace engine
