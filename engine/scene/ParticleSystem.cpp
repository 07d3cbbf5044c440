// Particle systems: emission on the frame clock, particle motion, and drawing.
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Action.h"
#include "engine/base/ContentError.h"
#include "engine/io/Texture.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The transform's linear part only (directions and lengths, no offset).
Vec2 applyLinear(const AffineTransform& t, Vec2 v) {
    return {t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y};
}

std::uint8_t channel(float unit, std::uint8_t tint) {
    return static_cast<std::uint8_t>(clamp01(unit) * static_cast<float>(tint) + 0.5f);
}

// Each new system starts its random sequence from a seed of its own, in creation order, so
// two identical emitters side by side do not move in step yet every run is the same.
std::uint64_t nextSystemSeed() {
    static std::uint64_t systems = 0;
    return 0x9E3779B97F4A7C15ull * ++systems;
}

}  // namespace

// --- Random sequence -------------------------------------------------------------------------

std::uint64_t ParticleRandom::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float ParticleRandom::signedUnit() {
    // The top 24 bits give every float step of [0, 1] evenly.
    float unit = static_cast<float>(next() >> 40) / static_cast<float>(1u << 24);
    return unit * 2 - 1;
}

// --- Creation --------------------------------------------------------------------------------

ParticleSystem::ParticleSystem() : random_(nextSystemSeed()) {
    setAnchorPoint({0.5f, 0.5f});
}
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& file) {
    std::string error;
    std::optional<ParticleSettings> settings = loadParticleSettings(file, &error);
    if (!settings) {
        reportContentError("particle file", error);
        ParticleSystem* system = createWithSettings(ParticleSettings::empty());
        system->active_ = false;
        return system;
    }
    return createWithSettings(*settings);
}

ParticleSystem* ParticleSystem::createWithSettings(const ParticleSettings& settings) {
    return createNode<ParticleSystem>(settings);
}

bool ParticleSystem::init() {
    return init(ParticleSettings{});
}

bool ParticleSystem::init(const ParticleSettings& settings) {
    setSettings(settings);
    return true;
}

void ParticleSystem::setSettings(const ParticleSettings& settings) {
    settings_ = settings;
    settings_.maxParticles =
        std::clamp(settings_.maxParticles, 0, ParticleSettings::kMaxParticlesLimit);
    // A missing picture is reported once by the cache; the particles then draw as squares.
    texture_ =
        settings_.picture.empty() ? nullptr : TextureCache::instance().addImage(settings_.picture);
    particles_.reserve(static_cast<std::size_t>(settings_.maxParticles));
    resetSystem();
}

// --- Emission --------------------------------------------------------------------------------

void ParticleSystem::resetSystem() {
    particles_.clear();
    active_ = true;
    elapsed_ = 0;
    pending_ = 0;
}

void ParticleSystem::stopSystem() {
    active_ = false;
    pending_ = 0;
}

void ParticleSystem::emitParticles(float dt) {
    if (!active_)
        return;
    double emitting = dt;
    const double duration = settings_.duration;
    if (duration >= 0)
        emitting = std::clamp(duration - elapsed_, 0.0, emitting);
    elapsed_ += dt;

    pending_ += static_cast<double>(settings_.emissionRate) * emitting;
    const auto capacity = static_cast<std::size_t>(settings_.maxParticles);
    while (pending_ >= 1 - kTimeEpsilon && particles_.size() < capacity) {
        emitOne();
        pending_ -= 1;
    }
    // A full system does not save up a burst for when room frees: at most the next one waits.
    pending_ = std::clamp(pending_, 0.0, 1.0);

    if (duration >= 0 && elapsed_ >= duration - kTimeEpsilon)
        stopSystem();
}

void ParticleSystem::emitOne() {
    const ParticleSettings& s = settings_;
    ParticleRandom& r = random_;
    Particle p;

    float life = std::max(0.0f, s.life + s.lifeVariance * r.signedUnit());
    p.timeToLive = life;

    Vec2 spawn = anchorPointInPoints() +
                 Vec2{s.sourceVariance.x * r.signedUnit(), s.sourceVariance.y * r.signedUnit()};
    float radians = (s.angle + s.angleVariance * r.signedUnit()) * static_cast<float>(M_PI) / 180;
    float speed = s.speed + s.speedVariance * r.signedUnit();
    // Emission angles count counter-clockwise from the right, so 90 goes up.
    Vec2 velocity{std::cos(radians) * speed, std::sin(radians) * speed};

    float startSize = std::max(0.0f, s.startSize + s.startSizeVariance * r.signedUnit());
    float endSize = std::max(0.0f, s.endSize + s.endSizeVariance * r.signedUnit());

    auto vary = [&r](const Color4F& c, const Color4F& v) {
        return Color4F{clamp01(c.r + v.r * r.signedUnit()), clamp01(c.g + v.g * r.signedUnit()),
                       clamp01(c.b + v.b * r.signedUnit()), clamp01(c.a + v.a * r.signedUnit())};
    };
    Color4F start = vary(s.startColor, s.startColorVariance);
    Color4F end = vary(s.endColor, s.endColorVariance);

    if (s.positionType == ParticlePositionType::Free) {
        // Free particles live in the scene's space from their first moment, with the emitter's
        // scale and rotation of that moment baked in.
        AffineTransform toWorld = nodeToWorldTransform();
        float scale = std::sqrt(std::fabs(toWorld.a * toWorld.d - toWorld.b * toWorld.c));
        p.position = toWorld.apply(spawn);
        p.velocity = applyLinear(toWorld, velocity);
        p.gravity = applyLinear(toWorld, s.gravity);
        startSize *= scale;
        endSize *= scale;
    } else {
        p.position = spawn;
        p.velocity = velocity;
        p.gravity = s.gravity;
    }

    p.size = startSize;
    p.color = start;
    if (life > 0) {
        p.sizePerSecond = (endSize - startSize) / life;
        p.colorPerSecond = {(end.r - start.r) / life, (end.g - start.g) / life,
                            (end.b - start.b) / life, (end.a - start.a) / life};
    } else {
        p.colorPerSecond = {0, 0, 0, 0};
    }
    particles_.push_back(p);
}

void ParticleSystem::advanceParticles(float dt) {
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= kTimeEpsilon) {
            // Order does not matter for particles; swapping in the last one keeps this cheap.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += p.gravity * dt;
        p.position += p.velocity * dt;
        p.size = std::max(0.0f, p.size + p.sizePerSecond * dt);
        p.color = {clamp01(p.color.r + p.colorPerSecond.r * dt),
                   clamp01(p.color.g + p.colorPerSecond.g * dt),
                   clamp01(p.color.b + p.colorPerSecond.b * dt),
                   clamp01(p.color.a + p.colorPerSecond.a * dt)};
        ++i;
    }
}

// --- Frame -----------------------------------------------------------------------------------

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::update(float dt) {
    advanceParticles(dt);
    emitParticles(dt);
    if (autoRemove_ && !active_ && particles_.empty() && parent()) {
        // Removing may drop the last reference; keep this alive until the frame's pool drains.
        retain();
        removeFromParent();
        autorelease();
    }
}

void ParticleSystem::draw(DrawList& list, const AffineTransform& world, float opacity) {
    if (particles_.empty() || opacity <= 0)
        return;
    // Free particles are kept in the scene's space, so undo this node's own transform.
    AffineTransform base = settings_.positionType == ParticlePositionType::Free
                               ? world * worldToNodeTransform()
                               : world;
    Texture* texture = texture_.get();
    Rect source =
        texture ? Rect{0, 0, texture->size().width, texture->size().height} : Rect{0, 0, 1, 1};
    Color3 tint = color();
    for (const Particle& p : particles_) {
        if (p.size <= 0 || p.color.a <= 0)
            continue;
        float half = p.size / 2;
        AffineTransform at =
            base * AffineTransform::translation(p.position.x - half, p.position.y - half);
        Color3 c{channel(p.color.r, tint.r), channel(p.color.g, tint.g),
                 channel(p.color.b, tint.b)};
        appendTexturedQuad(list, texture, source, Size{p.size, p.size}, at, opacity * p.color.a, c,
                           globalZOrder());
    }
}

}  // namespace engine
