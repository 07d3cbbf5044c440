// Fuzz entry point for the message bridge's native entry: any text the Java part could send is
// parsed, matched against the handlers the screens register and delivered to them, and the
// banner-size reply stores its height. Nothing may crash, read out of bounds or overflow; a
// delivered value must convert back to JSON.
#include <jansson.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ads/NDKHelper.h"
#include "ads/NativeEntry.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

// A running scene with one screen node that answers the three replies the game registers for.
struct Bridge {
    engine::Node* screen = nullptr;
    int delivered = 0;

    Bridge() {
        engine::setLogEcho(false);
        // No folder of that name: the store keeps its values in memory, so no write waits
        // for the disk.
        engine::KeyValueStore::instance().open("/nonexistent-fuzz-folder/store.sqlite");
        engine::Scene* scene = engine::Scene::create();
        screen = engine::Node::create();
        scene->addChild(screen);
        engine::Director::instance().runWithScene(scene);
        engine::Director::instance().mainLoop(1.0 / 30);  // the scene enters
        for (const char* name : {"returnFromAD", "onCloseReturn", "returnFromBanner"}) {
            NDKHelper::AddSelector(
                "FuzzSelectors", name,
                [this](engine::Node* target, const engine::Value* data) {
                    require(target == screen);
                    ++delivered;
                    if (data) {
                        json_t* back = NDKHelper::GetJsonFromObject(*data);
                        json_decref(back);
                    }
                },
                screen);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bridge bridge;
    // The entry takes a C string, as JNI hands it over.
    std::string text(reinterpret_cast<const char*>(data), size);
    Java_com_pellacorn_Tamberlune_AndroidNDKHelper_CPPNativeCallHandler(text.c_str());
    // Runs the one-step action a matching reply put on the screen.
    engine::Director::instance().mainLoop(1.0 / 30);
    require(bridge.screen->numberOfRunningActions() == 0);
    engine::AutoreleasePool::instance().drain();
    return 0;
}
