// Launching the game or one of its levels, and handing it the Java part's replies.
#include "host/GameSession.h"

#include "ads/NativeEntry.h"
#include "app/LevelRegistry.h"
#include "app/StoredKeys.h"
#include "engine/core/Director.h"

namespace host {

void GameSession::configure() {
    if (configured_)
        return;
    configured_ = true;
    app_.initSurfaceAttributes();
    app_.applicationDidFinishLaunching();
}

void GameSession::launch() {
    configure();
}

bool GameSession::startLevel(int n) {
    if (!findLevel(n))
        return false;
    // Launching makes the start scene, which writes the launch values as it is created; the
    // level then takes its place before it ever enters, and the splash's values follow.
    configure();
    writePromotionStartValues();
    engine::Director::instance().runWithScene(createLevelScene(n));
    return true;
}

void GameSession::deliverReply(const std::string& json) {
    Java_com_pellacorn_Tamberlune_AndroidNDKHelper_CPPNativeCallHandler(json.c_str());
}

}  // namespace host
