// The demo scene: a full-screen background and a crowd of semi-transparent sprites that move,
// turn and fade for ever. It needs no files (its pictures are made in memory), so it is what
// the game window shows before there is a game, and the load the engine benchmarks measure.
#pragma once

#include <cstdint>

namespace engine {
class Scene;
}

namespace demo {

// Design size the demo is laid out for, in points.
constexpr float kDemoWidth = 960, kDemoHeight = 640;

// Makes the demo's pictures and registers them in the texture cache under "demo/..." names
// (again after the cache was purged; otherwise once).
void registerDemoPictures();

// A scene with the background and `spriteCount` sprites, each running its own endless chain of
// moves, turns and fades; `seed` picks their places and paths (the same seed, the same scene).
// A touch on the scene puts a marker under the finger. Returns an autoreleased scene.
engine::Scene* createDemoScene(int spriteCount = 200, std::uint32_t seed = 1);

}  // namespace demo
