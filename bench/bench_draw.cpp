// Drawing cost: the engine's frame of the demo scene (offscreen, 960 x 640) against the same
// quads drawn with plain SDL2 calls of the same kind, in the same run.
//
// Both sides draw the same still frame: the same pictures (each side with its own SDL textures),
// the same corner positions, colours and blending, with SDL_RenderGeometry, one call per run of
// quads that share a picture. The plain side precomputes each sprite's transform once, as a
// hand-written renderer would keep them; the engine walks its tree every frame.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/io/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

struct PlainSprite {
    SDL_Texture* texture = nullptr;
    AffineTransform world;  // content space to window pixels
    float width = 0, height = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    SDL_Color color{255, 255, 255, 255};
};

// The still frame both benchmarks draw.
struct Stage {
    std::unique_ptr<Renderer> renderer;
    std::vector<PlainSprite> plain;
    std::vector<SDL_Texture*> plainTextures;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    Stage() {
        bench::useDemoDisplay();
        Director& director = Director::instance();
        renderer = Renderer::createOffscreen({demo::kDemoWidth, demo::kDemoHeight});
        director.runWithScene(demo::createDemoScene(200));
        for (int i = 0; i < 20; ++i)
            director.mainLoop(1.0 / 30);  // let the actions spread the crowd a little
        snapshot(director);
    }
    ~Stage() {
        for (SDL_Texture* t : plainTextures)
            SDL_DestroyTexture(t);
        renderer.reset();
        Director::instance().reset();
    }

    // Copies what the engine would draw into plain arrays, with textures of the plain side's own.
    void snapshot(Director& director) {
        SDL_Renderer* sdl = renderer->sdlRenderer();
        AffineTransform root = director.displayView()->designToWindow();
        std::vector<std::pair<Texture*, SDL_Texture*>> made;
        director.runningScene()->walkInDrawOrder([&](Node* node) {
            auto* sprite = dynamic_cast<Sprite*>(node);
            if (!sprite || !sprite->isVisible() || !sprite->texture())
                return;
            Texture* texture = sprite->texture();
            SDL_Texture* copy = nullptr;
            for (auto& [from, to] : made)
                if (from == texture)
                    copy = to;
            if (!copy) {
                copy = SDL_CreateTextureFromSurface(sdl, texture->surface());
                SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(copy, SDL_ScaleModeNearest);
                made.emplace_back(texture, copy);
                plainTextures.push_back(copy);
            }
            PlainSprite p;
            p.texture = copy;
            p.world = root * sprite->nodeToWorldTransform();
            p.width = sprite->contentSize().width;
            p.height = sprite->contentSize().height;
            Rect r = sprite->textureRect();
            p.u0 = r.minX() / texture->size().width;
            p.u1 = r.maxX() / texture->size().width;
            p.v0 = r.minY() / texture->size().height;
            p.v1 = r.maxY() / texture->size().height;
            Color3 c = sprite->color();
            p.color = {c.r, c.g, c.b, sprite->opacity()};
            plain.push_back(p);
        });
        vertices.resize(plain.size() * 4);
        indices.resize(plain.size() * 6);
    }

    void drawPlain() {
        SDL_Renderer* sdl = renderer->sdlRenderer();
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        std::size_t runStart = 0, quads = 0;
        auto flushRun = [&](std::size_t end) {
            if (end > runStart)
                SDL_RenderGeometry(sdl, plain[runStart].texture, vertices.data(),
                                   static_cast<int>(end * 4), indices.data() + runStart * 6,
                                   static_cast<int>((end - runStart) * 6));
            runStart = end;
        };
        for (const PlainSprite& p : plain) {
            if (quads > runStart && plain[runStart].texture != p.texture)
                flushRun(quads);
            const AffineTransform& m = p.world;
            const float xs[4] = {0, p.width, 0, p.width}, ys[4] = {0, 0, p.height, p.height};
            const float us[4] = {p.u0, p.u1, p.u0, p.u1}, vs[4] = {p.v1, p.v1, p.v0, p.v0};
            SDL_Vertex* v = &vertices[quads * 4];
            for (int i = 0; i < 4; ++i) {
                v[i].position = {m.a * xs[i] + m.c * ys[i] + m.tx,
                                 m.b * xs[i] + m.d * ys[i] + m.ty};
                v[i].color = p.color;
                v[i].tex_coord = {us[i], vs[i]};
            }
            int base = static_cast<int>(quads * 4);
            int* q = &indices[quads * 6];
            q[0] = base, q[1] = base + 1, q[2] = base + 2;
            q[3] = base + 1, q[4] = base + 3, q[5] = base + 2;
            ++quads;
        }
        flushRun(quads);
    }
};

Stage& stage() {
    static Stage* s = new Stage;
    return *s;
}

void engineFrame(benchmark::State& state) {
    Stage& s = stage();
    Director& director = Director::instance();
    for (auto _ : state) {
        s.renderer->renderNow(director);
        SDL_RenderFlush(s.renderer->sdlRenderer());
    }
}
BENCHMARK(engineFrame)->Unit(benchmark::kMicrosecond);

void plainSdlFrame(benchmark::State& state) {
    Stage& s = stage();
    for (auto _ : state) {
        s.drawPlain();
        SDL_RenderFlush(s.renderer->sdlRenderer());
    }
    state.counters["quads"] = static_cast<double>(s.plain.size());
}
BENCHMARK(plainSdlFrame)->Unit(benchmark::kMicrosecond);

// The two kinds of frame one after the other, so that a busy machine slows both alike; the
// ratio printed at the end comes from here.
double pairedRatio = 0;
void enginePlainPairs(benchmark::State& state) {
    Stage& s = stage();
    Director& director = Director::instance();
    using Clock = std::chrono::steady_clock;
    Clock::duration engine{}, plain{};
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        s.renderer->renderNow(director);
        SDL_RenderFlush(s.renderer->sdlRenderer());
        Clock::time_point t1 = Clock::now();
        s.drawPlain();
        SDL_RenderFlush(s.renderer->sdlRenderer());
        Clock::time_point t2 = Clock::now();
        engine += t1 - t0;
        plain += t2 - t1;
    }
    pairedRatio = std::chrono::duration<double>(engine) / std::chrono::duration<double>(plain);
    state.counters["ratio"] = pairedRatio;
}
BENCHMARK(enginePlainPairs)->Unit(benchmark::kMicrosecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    // The comparison only holds if both sides put the same pixels on screen.
    Stage& s = stage();
    std::vector<std::uint8_t> engineFrame, plainFrame;
    int w = 0, h = 0;
    s.renderer->renderNow(Director::instance());
    s.renderer->readPixels(engineFrame, w, h);
    s.drawPlain();
    s.renderer->readPixels(plainFrame, w, h);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < engineFrame.size() && i < plainFrame.size(); ++i)
        differing += engineFrame[i] != plainFrame[i];
    std::printf("frames differ in %zu of %zu bytes\n", differing, engineFrame.size());

    std::printf("engine us/frame: %.1f\n", reporter.micros["engineFrame"]);
    std::printf("raw-sdl us/frame: %.1f\n", reporter.micros["plainSdlFrame"]);
    if (pairedRatio > 0)
        std::printf("ratio engine/raw-sdl: %.2f\n", pairedRatio);
    delete &stage();
    return 0;
}
