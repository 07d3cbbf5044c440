// Drawing cost: the engine's frame of the demo scene (offscreen, 960 x 640) against the same
// quads drawn with plain pixman calls, the best plain library for these draws, in the same run.
//
// Both sides draw the same still frame: the same pictures (each side with its own premultiplied
// copies), the same transforms, opacity and blending, one composite a quad with nearest
// sampling. The plain side precomputes each sprite's transform once, as a hand-written renderer
// would keep them; the engine walks its tree every frame.
#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/io/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftwarePicture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

struct PlainSprite {
    pixman_image_t* picture = nullptr;
    pixman_image_t* mask = nullptr;      // opacity; null when opaque
    pixman_transform_t toPicture;        // window pixels to picture pixels
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the window box it covers
};

// The still frame both benchmarks draw.
struct Stage {
    std::unique_ptr<Renderer> renderer;
    std::vector<PlainSprite> plain;
    std::vector<std::shared_ptr<const SoftwarePicture>> pictures;
    std::vector<std::uint32_t> plainPixels;
    pixman_image_t* plainTarget = nullptr;

    Stage() {
        bench::useDemoDisplay();
        Director& director = Director::instance();
        renderer = Renderer::createOffscreen({demo::kDemoWidth, demo::kDemoHeight});
        director.runWithScene(demo::createDemoScene(200));
        for (int i = 0; i < 20; ++i)
            director.mainLoop(1.0 / 30);  // let the actions spread the crowd a little
        int w = static_cast<int>(demo::kDemoWidth), h = static_cast<int>(demo::kDemoHeight);
        plainPixels.assign(static_cast<std::size_t>(w) * h, 0);
        plainTarget = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, plainPixels.data(), w * 4);
        snapshot(director);
    }
    ~Stage() {
        for (PlainSprite& p : plain) {
            pixman_image_unref(p.picture);
            if (p.mask)
                pixman_image_unref(p.mask);
        }
        pixman_image_unref(plainTarget);
        renderer.reset();
        Director::instance().reset();
    }

    // Copies what the engine would draw into plain images, with pictures of the plain side's own.
    void snapshot(Director& director) {
        AffineTransform root = director.displayView()->designToWindow();
        std::vector<std::pair<Texture*, const SoftwarePicture*>> made;
        director.runningScene()->walkInDrawOrder([&](Node* node) {
            auto* sprite = dynamic_cast<Sprite*>(node);
            if (!sprite || !sprite->isVisible() || !sprite->texture())
                return;
            Texture* texture = sprite->texture();
            const SoftwarePicture* picture = nullptr;
            for (auto& [from, to] : made)
                if (from == texture)
                    picture = to;
            if (!picture) {
                pictures.push_back(SoftwarePicture::fromSurface(texture->surface()));
                picture = pictures.back().get();
                made.emplace_back(texture, picture);
            }
            // The demo's sprites show whole, untinted pictures.
            AffineTransform m = root * sprite->nodeToWorldTransform();
            float cw = sprite->contentSize().width, ch = sprite->contentSize().height;
            // Content space runs bottom to top, picture rows top to bottom.
            AffineTransform toWindow =
                m * AffineTransform{cw / picture->width, 0, 0, -ch / picture->height, 0, ch};
            double det = double(toWindow.a) * toWindow.d - double(toWindow.b) * toWindow.c;
            if (std::abs(det) < 1e-9)
                return;
            pixman_f_transform f{};
            f.m[0][0] = toWindow.d / det;
            f.m[0][1] = -toWindow.c / det;
            f.m[1][0] = -toWindow.b / det;
            f.m[1][1] = toWindow.a / det;
            f.m[0][2] = -(f.m[0][0] * toWindow.tx + f.m[0][1] * toWindow.ty);
            f.m[1][2] = -(f.m[1][0] * toWindow.tx + f.m[1][1] * toWindow.ty);
            f.m[2][2] = 1;
            PlainSprite p;
            pixman_transform_from_pixman_f_transform(&p.toPicture, &f);
            p.picture = pixman_image_create_bits(PIXMAN_a8r8g8b8, picture->width, picture->height,
                                                 const_cast<std::uint32_t*>(picture->pixels.data()),
                                                 picture->width * 4);
            pixman_image_set_transform(p.picture, &p.toPicture);
            pixman_image_set_filter(p.picture, PIXMAN_FILTER_NEAREST, nullptr, 0);
            std::uint8_t alpha = sprite->opacity();
            if (alpha < 255) {
                pixman_color_t c{0, 0, 0, static_cast<std::uint16_t>(alpha * 257)};
                p.mask = pixman_image_create_solid_fill(&c);
            }
            float xs[4] = {0, cw, 0, cw}, ys[4] = {0, 0, ch, ch};
            float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
            for (int i = 0; i < 4; ++i) {
                Vec2 q = m.apply({xs[i], ys[i]});
                minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
                minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
            }
            p.x0 = std::max(0, static_cast<int>(std::ceil(minX - 0.5f)));
            p.y0 = std::max(0, static_cast<int>(std::ceil(minY - 0.5f)));
            p.x1 = std::min(static_cast<int>(demo::kDemoWidth),
                            static_cast<int>(std::ceil(maxX - 0.5f)));
            p.y1 = std::min(static_cast<int>(demo::kDemoHeight),
                            static_cast<int>(std::ceil(maxY - 0.5f)));
            plain.push_back(p);
        });
    }

    void drawPlain() {
        pixman_fill(plainPixels.data(), static_cast<int>(demo::kDemoWidth), 32, 0, 0,
                    static_cast<int>(demo::kDemoWidth), static_cast<int>(demo::kDemoHeight),
                    0xff000000u);
        for (const PlainSprite& p : plain)
            if (p.x1 > p.x0 && p.y1 > p.y0)
                pixman_image_composite32(PIXMAN_OP_OVER, p.picture, p.mask, plainTarget, p.x0, p.y0,
                                         0, 0, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
    }

    // The plain side's frame as straight RGBA (opaque everywhere: drawn over black).
    void readPlain(std::vector<std::uint8_t>& rgba) {
        rgba.resize(plainPixels.size() * 4);
        for (std::size_t i = 0; i < plainPixels.size(); ++i) {
            std::uint32_t px = plainPixels[i];
            rgba[i * 4] = px >> 16 & 255;
            rgba[i * 4 + 1] = px >> 8 & 255;
            rgba[i * 4 + 2] = px & 255;
            rgba[i * 4 + 3] = px >> 24;
        }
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
    }
}
BENCHMARK(engineFrame)->Unit(benchmark::kMicrosecond);

void plainPixmanFrame(benchmark::State& state) {
    Stage& s = stage();
    for (auto _ : state)
        s.drawPlain();
    state.counters["quads"] = static_cast<double>(s.plain.size());
}
BENCHMARK(plainPixmanFrame)->Unit(benchmark::kMicrosecond);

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
        Clock::time_point t1 = Clock::now();
        s.drawPlain();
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
    s.readPlain(plainFrame);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < engineFrame.size() && i < plainFrame.size(); ++i)
        differing += engineFrame[i] != plainFrame[i];
    std::printf("frames differ in %zu of %zu bytes\n", differing, engineFrame.size());

    std::printf("engine us/frame: %.1f\n", reporter.micros["engineFrame"]);
    std::printf("raw-pixman us/frame: %.1f\n", reporter.micros["plainPixmanFrame"]);
    if (pairedRatio > 0)
        std::printf("ratio engine/raw-pixman: %.2f\n", pairedRatio);
    delete &stage();
    return 0;
}
