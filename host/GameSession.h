// The game as the host runs it: launched as on a device, or started at one level for scripts.
#pragma once

#include <string>

#include "app/GameApplication.h"
#include "host/ScriptRunner.h"

namespace host {

class GameSession : public ScriptGame {
public:
    // The app has launched: the start scene, then the splash and the main menu.
    void launch() override;
    // The start values as at launch, then level n as the first scene, with no fade.
    bool startLevel(int n) override;
    // A reply from the Java part, through the native entry.
    void deliverReply(const std::string& json) override;

private:
    void configure();

    GameApplication app_;
    bool configured_ = false;
};

}  // namespace host
