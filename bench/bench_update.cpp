// The frame without drawing: the demo scene's 200 action chains, the scheduler, a finger moving
// over the scene, and the autorelease pool, as the headless game runs them.
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

void updateFrame(benchmark::State& state) {
    Director& director = Director::instance();
    bench::useDemoDisplay();
    director.setFrameDrawer(nullptr);
    Scene* scene = demo::createDemoScene(200);
    director.runWithScene(scene);
    director.mainLoop(1.0 / 30);  // the scene enters
    std::vector<Vec2> start;
    for (Node* child : scene->children())
        start.push_back(child->position());

    EventDispatcher& events = director.eventDispatcher();
    int frame = 0;
    for (auto _ : state) {
        // A stroke of the finger every second: down, 28 moves, up.
        Vec2 finger{100.0f + static_cast<float>(frame % 30) * 20, 320};
        switch (frame % 30) {
            case 0:
                events.dispatchTouch(TouchPhase::Began, 0, finger);
                break;
            case 29:
                events.dispatchTouch(TouchPhase::Ended, 0, finger);
                break;
            default:
                events.dispatchTouch(TouchPhase::Moved, 0, finger);
        }
        director.mainLoop(1.0 / 30);
        ++frame;
    }
    // A check that the frames did the work: how many nodes the actions have moved.
    std::size_t moved = 0;
    for (std::size_t i = 0; i < start.size() && i < scene->childCount(); ++i)
        moved += scene->children()[i]->position() != start[i];
    state.counters["moved"] = static_cast<double>(moved);
    director.reset();
}
BENCHMARK(updateFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    if (reporter.micros.count("updateFrame"))
        std::printf("update us/frame: %.1f\n", reporter.micros["updateFrame"]);
    return 0;
}
