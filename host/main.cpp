// The game executable (being built up): for now it runs the engine headless for a moment.
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

int main() {
    engine::Director& director = engine::Director::instance();
    director.setAnimationInterval(1.0 / 30);
    director.runWithScene(engine::Scene::create());
    for (int i = 0; i < 30; ++i)
        director.mainLoop(director.animationInterval());
    std::printf("engine ran %llu frames, %.2f s of game time\n",
                static_cast<unsigned long long>(director.frameCount()), director.totalTime());
    return 0;
}
