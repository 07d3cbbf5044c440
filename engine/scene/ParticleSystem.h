// A particle system: a node that emits short-lived textured particles.
//
// It runs on the director's clock: while the node is in a running scene, each frame first
// ages, moves and fades the live particles, then emits new ones at the emission rate until
// the duration has passed (for ever with -1). Randomness comes from a small generator owned by
// each system, so a headless run always gives the same particles. A new system is emitting;
// stopSystem() ends emission and lets the live particles finish, resetSystem() starts again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleFile.h"

namespace engine {

class Texture;

// A splitmix64 sequence: small, fast and the same on every platform.
class ParticleRandom {
public:
    explicit ParticleRandom(std::uint64_t seed = 0) : state_(seed) {}
    void seed(std::uint64_t seed) { state_ = seed; }
    std::uint64_t next();
    // Uniform in [-1, 1].
    float signedUnit();

private:
    std::uint64_t state_;
};

class ParticleSystem : public Node {
public:
    // A system with the settings of the particle file `file` (found through the search paths).
    // A missing or broken file is one content error ("particle file") and gives a system that
    // emits nothing. Never null.
    static ParticleSystem* create(const std::string& file);
    static ParticleSystem* createWithSettings(const ParticleSettings& settings);

    ParticleSystem();
    ~ParticleSystem() override;
    bool init() override;
    bool init(const ParticleSettings& settings);

    const ParticleSettings& settings() const { return settings_; }
    // Replaces the settings (the picture is loaded again) and restarts emission.
    void setSettings(const ParticleSettings& settings);

    // Kills the live particles and starts emitting again from time zero.
    void resetSystem();
    // Stops emitting; the live particles finish their lives.
    void stopSystem();
    // Whether the system is emitting.
    bool isActive() const { return active_; }

    // Seconds of emission after a reset; -1 for ever.
    void setDuration(float seconds) { settings_.duration = seconds; }
    float duration() const { return settings_.duration; }
    void setPositionType(ParticlePositionType type) { settings_.positionType = type; }
    ParticlePositionType positionType() const { return settings_.positionType; }

    std::size_t particleCount() const { return particles_.size(); }
    // Removes the system from its parent once it has stopped and its last particle is gone.
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemove_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    // Restarts the random sequence (each system starts from its own seed).
    void setRandomSeed(std::uint64_t seed) { random_.seed(seed); }

    // The centre of live particle `index` (below particleCount()): in the world (scene) space
    // for free particles, in the system's own space for relative ones.
    Vec2 particlePosition(std::size_t index) const { return particles_[index].position; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(DrawList& list, const AffineTransform& world, float opacity) override;

private:
    struct Particle {
        Vec2 position, velocity, gravity;
        Color4F color, colorPerSecond;
        float size = 0, sizePerSecond = 0;
        float timeToLive = 0;
    };

    void emitParticles(float dt);
    void emitOne();
    void advanceParticles(float dt);

    ParticleSettings settings_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    ParticleRandom random_;
    bool active_ = true;
    bool autoRemove_ = false;
    double elapsed_ = 0;  // seconds of emission since the last reset
    double pending_ = 0;  // particles owed by the emission rate, not yet emitted
};

}  // namespace engine
