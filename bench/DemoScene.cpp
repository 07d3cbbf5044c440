// The demo scene: pictures drawn into SDL surfaces, and sprites on endless action chains.
#include "bench/DemoScene.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/action/Composite.h"
#include "engine/action/Interval.h"
#include "engine/core/Director.h"
#include "engine/event/EventListener.h"
#include "engine/io/Texture.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace demo {

namespace {

// Draws a gradient, four coloured discs and a ring pixel by pixel into SDL surfaces, registers
// them in the texture cache, and builds a scene of sprites that ask for them by name. The pictures
// must therefore be registered before the first sprite is made, which createDemoScene sees to. One
// seeded generator supplies the colours, places and paths in turn, so adding or removing a single
// draw changes everything drawn after it for the same seed.
constexpr int kBallSize = 128;
constexpr int kBallColours = 4;
constexpr Uint8 kBallColour[kBallColours][3] = {
    {240, 96, 96}, {96, 200, 120}, {96, 140, 240}, {240, 200, 80}};

const std::string kBackgroundName = "demo/background.png";
const std::string kMarkerName = "demo/marker.png";
std::string ballName(int colour) {
    return "demo/ball" + std::to_string(colour) + ".png";
}

// A small generator of its own, so the demo never moves the game's random sequence.
class Random {
public:
    // The multiplication spreads neighbouring seeds apart, and the + 1 keeps seed 0 from giving
    // state 0, which the shifts in next() could never leave.
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint32_t next() {
        // A 32-bit xorshift: with the shifts 13, 17 and 5 it passes through every non-zero state
        // before one repeats.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [low, high).
    float between(float low, float high) {
        // There are 10000 possible results: between(0, 960) moves in steps of 0.096 and reaches at
        // most 959.904.
        return low + (high - low) * static_cast<float>(next() % 10000) / 10000.0f;
    }

private:
    std::uint32_t state_;
};

SDL_Surface* newPicture(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

void putPixel(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    // The pitch counts bytes and may include padding after the row, so it is divided by 4 to step
    // in 32-bit pixels instead of using the width.
    auto* row = static_cast<Uint32*>(s->pixels) + y * (s->pitch / 4);
    row[x] = SDL_MapRGBA(s->format, r, g, b, a);
}

// A night-blue gradient with soft diagonal bands.
SDL_Surface* backgroundPicture() {
    int w = static_cast<int>(kDemoWidth), h = static_cast<int>(kDemoHeight);
    SDL_Surface* s = newPicture(w, h);
    if (!s)
        return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float t = static_cast<float>(y) / h;
            // The sine depends on x + y alone, which makes the bands diagonal; one repeats each
            // time x + y grows by about 314 (2 pi / 0.02).
            float band = 0.5f + 0.5f * std::sin((x + y) * 0.02f);
            putPixel(s, x, y, static_cast<Uint8>(20 + 30 * t + 10 * band),
                     static_cast<Uint8>(24 + 40 * t + 10 * band), static_cast<Uint8>(60 + 80 * t),
                     255);
        }
    return s;
}

// A disc with a lighter centre, a pale stripe (so its turning shows) and an edge that fades out
// over two pixels; or, as a ring, only its outer band.
SDL_Surface* discPicture(int size, const Uint8 (&colour)[3], bool ring) {
    SDL_Surface* s = newPicture(size, size);
    if (!s)
        return nullptr;
    // For size 128 the centre is 63.5, midway between the two middle pixels, and the radius 63,
    // which leaves a margin for the soft edge.
    float c = (size - 1) / 2.0f, radius = size / 2.0f - 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x - c, y - c);
            // Opaque from two pixels inside the radius and transparent from the radius outwards:
            // with radius 63, d = 62 gives 0.5.
            float edge = std::clamp(radius - d, 0.0f, 2.0f) / 2.0f;
            // Fades the inner side of the ring in the same way. For size 48 the radius is 23, so
            // the ring is empty up to 16.1 from the centre and full from 18.1.
            if (ring)
                edge *= std::clamp((d - radius * 0.7f) / 2.0f, 0.0f, 1.0f);
            // Falls from 1 at the centre to 0.6 at the rim. With the 0.6 added below, a channel of
            // 240 becomes 384 at the centre, so it is capped at 255 before the cast to a byte.
            float light = 1.0f - 0.4f * d / radius;
            if (!ring && std::fabs(x - c) < size * 0.1f)
                light += 0.35f;
            putPixel(s, x, y, static_cast<Uint8>(std::min(255.0f, colour[0] * (0.6f + light))),
                     static_cast<Uint8>(std::min(255.0f, colour[1] * (0.6f + light))),
                     static_cast<Uint8>(std::min(255.0f, colour[2] * (0.6f + light))),
                     static_cast<Uint8>(255 * edge));
        }
    return s;
}

void registerPicture(const std::string& name, SDL_Surface* surface) {
    if (Texture* texture = Texture::createWithSurface(surface, name))
        TextureCache::instance().addTexture(name, texture);
}

// move, turn, fade, and back again: the sprite ends each round where it began.
Action* wanderForever(Random& random) {
    Vec2 step{random.between(-120, 120), random.between(-90, 90)};
    float turn = random.between(-180, 180);
    // One round lasts 4t, because each half is a move of t and a turn and a fade of t / 2 each:
    // 2.4 to 6.4 seconds. The differing lengths keep the sprites out of step.
    float t = random.between(0.6f, 1.6f);
    // The two ranges stay apart (at most 119 against at least 150), so each fade between them is a
    // real change.
    auto faint = static_cast<std::uint8_t>(random.between(60, 120));
    auto strong = static_cast<std::uint8_t>(random.between(150, 230));
    return RepeatForever::create(Sequence::create({
        MoveBy::create(t, step),
        RotateBy::create(t * 0.5f, turn),
        FadeTo::create(t * 0.5f, faint),
        MoveBy::create(t, -step),
        RotateBy::create(t * 0.5f, -turn),
        FadeTo::create(t * 0.5f, strong),
    }));
}

void addFingerMarker(Scene* scene) {
    Sprite* marker = Sprite::create(kMarkerName);
    marker->setVisible(false);
    scene->addChild(marker, 10);
    auto* touches = TouchListener::create();
    touches->onTouchBegan = [marker](Touch* touch) {
        marker->setPosition(touch->location());
        marker->setVisible(true);
        return true;
    };
    touches->onTouchMoved = [marker](Touch* touch) { marker->setPosition(touch->location()); };
    touches->onTouchEnded = [marker](Touch*) { marker->setVisible(false); };
    Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(touches, scene);
}

}  // namespace

void registerDemoPictures() {
    TextureCache& cache = TextureCache::instance();
    // The background stands for the whole set: while its name is cached, the balls and the marker
    // are taken to be there too. A new demo picture must be registered below this test, along with
    // the others.
    if (cache.textureForName(kBackgroundName))
        return;
    registerPicture(kBackgroundName, backgroundPicture());
    for (int i = 0; i < kBallColours; ++i)
        registerPicture(ballName(i), discPicture(kBallSize, kBallColour[i], false));
    const Uint8 white[3] = {255, 255, 255};
    registerPicture(kMarkerName, discPicture(48, white, true));
}

Scene* createDemoScene(int spriteCount, std::uint32_t seed) {
    registerDemoPictures();
    Scene* scene = Scene::create();
    Sprite* background = Sprite::create(kBackgroundName);
    background->setPosition(kDemoWidth / 2, kDemoHeight / 2);
    scene->addChild(background, -1);

    Random random(seed);
    for (int i = 0; i < spriteCount; ++i) {
        Sprite* ball = Sprite::create(ballName(static_cast<int>(random.next() % kBallColours)));
        ball->setPosition(random.between(0, kDemoWidth), random.between(0, kDemoHeight));
        ball->setScale(random.between(0.4f, 1.0f));
        ball->setRotation(random.between(0, 360));
        ball->setOpacity(static_cast<std::uint8_t>(random.between(100, 220)));
        ball->runAction(wanderForever(random));
        scene->addChild(ball);
    }
    addFingerMarker(scene);
    return scene;
}

}  // namespace demo
