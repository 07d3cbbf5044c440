// Loading a screen's scene file: a 200-node tree with a 50-track timeline, written to a
// temporary folder, read and built from nothing (cold) and again from the parsed file (cached).
#include <SDL.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"

using namespace engine;

namespace {

// Measures how long a screen's scene takes to load, with and without a parsed copy in the cache.
// main writes the content to a temporary folder and makes it the asset root before running the
// benchmarks, since both open the scene by its bare file name. Each timed pass goes through
// loadScreen; the cold benchmark purges the cache ahead of every pass, the cached one only ahead
// of an untimed load. Both publish the node count, which shows whether the whole tree was built.
constexpr int kNodes = 200;
constexpr int kTracks = 50;
const char* const kFile = "bench.csb";

// 1 root, 10 groups and 189 leaves: sprites, bones with a skin, buttons and plain nodes.
std::string sceneText() {
    std::string text =
        "{\n\"fps\": 60,\n\"root\": {\"name\": \"root\", \"size\": [960, 640], "
        "\"children\": [\n";
    int made = 1;
    for (int g = 0; g < 10; ++g) {
        text += std::string(g ? ",\n" : "") + "{\"name\": \"group" + std::to_string(g) +
                "\", \"position\": [" + std::to_string(g * 90) + ", 40], \"children\": [";
        ++made;
        // The group itself is already counted in made, so the last group takes what is left of
        // kNodes: the root and nine groups of 19 leaves give 1 + 9 * 20 = 181, the tenth group
        // makes 182, and 18 leaves remain.
        int leaves = g < 9 ? 19 : kNodes - made;
        for (int i = 0; i < leaves; ++i, ++made) {
            std::string name = "\"name\": \"n" + std::to_string(i) + "\"";
            std::string at =
                ", \"position\": [" + std::to_string(i * 7) + ", " + std::to_string(i * 11) + "]";
            std::string entry;
            switch (i % 4) {
                case 0:
                    entry = "{" + name + ", \"type\": \"sprite\", \"picture\": \"dot.png\"" + at +
                            ", \"opacity\": 200}";
                    break;
                case 1:
                    entry = "{" + name + ", \"type\": \"bone\"" + at +
                            ", \"rotation\": 15, \"children\": []}";
                    break;
                case 2:
                    entry =
                        "{" + name + ", \"type\": \"button\", \"picture\": \"dot.png\"" + at + "}";
                    break;
                default:
                    entry = "{" + name + at + ", \"scale\": [1.5, 0.5], \"z\": 2}";
            }
            text += (i ? ", " : "") + entry;
        }
        text += "]}";
    }
    text += "\n]},\n\"clips\": {\"in\": [0, 60], \"loop\": [61, 120]},\n\"tracks\": [\n";
    for (int t = 0; t < kTracks; ++t) {
        // Gives each track its own node: the group changes with every track, the leaf with every
        // tenth, through n3, n6, n9, n12 and n15. Track 23 moves group3/n9. The last group ends at
        // n17, so raising kTracks can name leaves that do not exist.
        std::string node = "group" + std::to_string(t % 10) + "/n" + std::to_string(t / 10 * 3 + 3);
        text += std::string(t ? ",\n" : "") + "{\"node\": \"" + node +
                "\", \"property\": \"position\", \"keys\": [[0, [0, 0]], [60, [100, 50], "
                "\"cubicOut\"], [120, [0, 0]]]}";
    }
    text += "\n]\n}\n";
    return text;
}

std::string writeContent() {
    // mkdtemp fills in the name in place, so this has to be a writable array.
    char pattern[] = "/tmp/bench-scene-XXXXXX";
    std::string dir = mkdtemp(pattern);
    // The temporary stream is flushed and closed when this statement ends, before anything loads
    // the file.
    std::ofstream(dir + "/" + kFile) << sceneText();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 200, 0, 255));
    SDL_SaveBMP(s, (dir + "/dot.png").c_str());
    SDL_FreeSurface(s);
    return dir;
}

// What a screen does with its main file: the tree, its timeline run on the root, frame 0.
std::size_t loadScreen() {
    Node* root = SceneFile::createNode(kFile);
    root->retain();
    Timeline* timeline = SceneFile::createTimeline(kFile);
    root->runAction(timeline);
    timeline->gotoFrameAndPause(0);
    std::size_t count = 0;
    root->walkInDrawOrder([&](Node*) { ++count; });
    root->release();
    // Draining here makes the cleanup part of each measured load and keeps objects from piling up
    // between passes.
    AutoreleasePool::instance().drain();
    return count;
}

void sceneLoadCold(benchmark::State& state) {
    std::size_t nodes = 0;
    for (auto _ : state) {
        // Runs inside the timed loop, so emptying the cache counts towards the cold figure.
        SceneFile::purgeCache();
        nodes = loadScreen();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(sceneLoadCold)->Unit(benchmark::kMicrosecond);

void sceneLoadCached(benchmark::State& state) {
    SceneFile::purgeCache();
    std::size_t nodes = loadScreen();
    for (auto _ : state)
        nodes = loadScreen();
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(sceneLoadCached)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setLogEcho(false);
    FileUtils::instance().setAssetRoot(writeContent());
    bench::RecordingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    if (reporter.micros.count("sceneLoadCold"))
        std::printf("scene-load ms: %.2f\n", reporter.micros["sceneLoadCold"] / 1000);
    if (reporter.micros.count("sceneLoadCached"))
        std::printf("scene-load cached ms: %.2f\n", reporter.micros["sceneLoadCached"] / 1000);
    return 0;
}
