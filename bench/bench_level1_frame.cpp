// One frame of level 1 at its busiest: the first machine working (fairy and six wheels), the
// explosion burst and the finger's sparkle on, over the curtains, the breathing girl and the
// rest of the stage; offscreen at 960 x 640. A frame is the director's update plus the drawing.
//
// The busy moment lasts about a second of game time, so the level is rebuilt (untimed) every
// 30 frames and each batch is measured inside the same moment.
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ParticleSystem.h"
#include "levels/GamePlaySceneFirst.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 30;
constexpr double kBudgetMs = 1000.0 / 30;
constexpr int kFramesPerBatch = 30;

struct Level1Stage {
    std::unique_ptr<Renderer> renderer;
    GamePlaySceneFirst* level = nullptr;
    Vec2 finger;
    int step = 0;
    std::filesystem::path storeFile;

    Level1Stage() {
        Director& director = Director::instance();
        director.setAnimationInterval(kFrame);
        director.displayView()->setFrameSize({960, 640});
        director.displayView()->setDesignResolution({960, 640}, ResolutionPolicy::ExactFit);
        FileUtils::instance().setAssetRoot(BENCH_ASSETS_DIR);
        FileUtils::instance().setSearchPaths({"Armatures", "misc", "scenes", "sounds", "starsPop"});
        storeFile = std::filesystem::temp_directory_path() /
                    ("bench-level1-" + std::to_string(getpid()) + ".sqlite");
        KeyValueStore::instance().open(storeFile.string());
        KeyValueStore::instance().setBool("effectState", true);
        KeyValueStore::instance().setBool("soundState", true);
        renderer = Renderer::createOffscreen({960, 640});
    }
    ~Level1Stage() {
        renderer.reset();
        Director::instance().reset();
        KeyValueStore::instance().close();
        // SQLite may leave its journal beside the file.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(storeFile.string() + suffix);
    }

    void frames(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i)
            Director::instance().mainLoop(kFrame);
    }

    // A fresh level brought to the moment the first machine's fairy starts working, with the
    // finger still down on the machine and the explosion going off.
    void rebuild() {
        Director& director = Director::instance();
        director.reset();
        director.setAnimationInterval(kFrame);
        AudioEngine::instance().reset();
        director.runWithScene(GamePlaySceneFirst::createScene());
        frames(kFrame);
        Scene* scene = director.runningScene();
        level = scene && !scene->children().empty()
                    ? dynamic_cast<GamePlaySceneFirst*>(scene->children().front())
                    : nullptr;
        frames(8.6);
        Rect box = level && level->machine1.rect ? level->machine1.rect->boundingBox() : Rect{};
        finger = {box.midX(), box.midY()};
        director.eventDispatcher().dispatchTouch(TouchPhase::Began, 1, finger);
        frames(2.1);
        if (level)
            level->restartExplosion();
        step = 0;
    }

    // One frame: the finger moves a little, the director runs, the frame is drawn.
    void frame() {
        Director& director = Director::instance();
        ++step;
        Vec2 p{finger.x + static_cast<float>(step % 10) * 4, finger.y};
        director.eventDispatcher().dispatchTouch(TouchPhase::Moved, 1, p);
        director.mainLoop(kFrame);
        renderer->renderNow(director);
    }
};

Level1Stage& stage() {
    static Level1Stage* s = new Level1Stage;
    return *s;
}

void level1BusiestFrame(benchmark::State& state) {
    Level1Stage& s = stage();
    int inBatch = kFramesPerBatch;
    std::size_t particles = 0;
    for (auto _ : state) {
        if (inBatch == kFramesPerBatch) {
            state.PauseTiming();
            s.rebuild();
            inBatch = 0;
            state.ResumeTiming();
        }
        s.frame();
        ++inBatch;
        if (s.level && s.level->explosionParticle && s.level->touchSparkle)
            particles = s.level->explosionParticle->particleCount() +
                        s.level->touchSparkle->particleCount();
    }
    state.counters["particles"] = static_cast<double>(particles);
    state.counters["quads"] = static_cast<double>(s.renderer->drawList().indices().size() / 6);
}
BENCHMARK(level1BusiestFrame)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    engine::setLogEcho(false);  // the pupil logs every move of the finger
    bench::RecordingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    double ms = reporter.micros["level1BusiestFrame"] / 1000.0;
    std::printf("level 1 busiest frame: %.2f ms of the %.1f ms frame budget (%.0f%%)\n", ms,
                kBudgetMs, 100.0 * ms / kBudgetMs);
    // The stage's clean-up removes its settings file from the temporary folder.
    delete &stage();
    return 0;
}
