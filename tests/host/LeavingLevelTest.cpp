// Leaving a level by home or next while one of its looping effects sounds: each level's own play
// script is run until that loop is heard, the button is tapped with a second finger, and from
// then on nothing of the old level may run — no action on any node of its tree, no loop still
// sounding once the next screen has faded in, no level-complete popup.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/StoredKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Sprite.h"
#include "frontend/LevelUp.h"
#include "host/GameSession.h"
#include "host/PlayScript.h"
#include "host/ScriptRunner.h"
#include "host/ScriptedGameWorld.h"
#include "levels/frame/LevelFrame.h"

namespace {

enum class Leave { Home, Next };

struct LoopRow {
    const char* script;  // under tests/playthrough, without ".play"
    const char* loop;    // the looping effect, as the level names it; "" for the voice loop
    const char* nextScreen;
};

void PrintTo(const LoopRow& row, std::ostream* out) {
    *out << row.script << " / " << (*row.loop ? row.loop : "voice loop");
}

// Levels without a looping effect are left during their voice loop, once the intro is over.
constexpr double kVoiceLoopLeaveTime = 4;

// Every looping effect the level scripts reach, one row each.
const LoopRow kLoops[] = {
    {"level1", "first-level-invitation/insert-liquid-while-paste-making.mp3",
     "GamePlaySceneBoyDress"},
    {"level1", "grinder.mp3", "GamePlaySceneBoyDress"},
    {"level1", "first-level-invitation/teeth-brush.mp3", "GamePlaySceneBoyDress"},
    {"level1", "first-level-invitation/water-drop.mp3", "GamePlaySceneBoyDress"},
    {"level1", "first-level-invitation/water-guggling.mp3", "GamePlaySceneBoyDress"},
    {"level1", "first-level-invitation/drink.mp3", "GamePlaySceneBoyDress"},
    {"level1", "first-level-invitation/eating-sound (1).mp3", "GamePlaySceneBoyDress"},
    {"level2Groom", "boy-getting-ready/spray.mp3", "GamePlaySceneRing"},
    {"level2Groom", "boy-getting-ready/comb.mp3", "GamePlaySceneRing"},
    {"level2Groom", "boy-getting-ready/foam-drop-on-brush.mp3", "GamePlaySceneRing"},
    {"level2Groom", "boy-getting-ready/brush-rub.mp3", "GamePlaySceneRing"},
    {"level3Ring", "ring-making/hammer.mp3", "GamePlaySceneSandalForgot"},
    {"level3Ring", "ring-making/2nd-accesory.mp3", "GamePlaySceneSandalForgot"},
    {"level3Ring", "ring-making/shinner-cleaning.mp3", "GamePlaySceneSandalForgot"},
    {"level4", "bride-come/water-cloth-drop.mp3", "GamePlaySceneShoeMaking"},
    {"level4", "bride-come/water-clean.mp3", "GamePlaySceneShoeMaking"},
    {"level4", "bride-come/scissor-loop.mp3", "GamePlaySceneShoeMaking"},
    {"level4", "bride-come/match-box.mp3", "GamePlaySceneShoeMaking"},
    {"level4", "bride-come/Pencil Sounds.mp3", "GamePlaySceneShoeMaking"},
    {"level5", "shoes-making/cutter.mp3", "GamePlaySceneMakeUp"},
    {"level5", "shoes-making/polish.mp3", "GamePlaySceneMakeUp"},
    {"level6MakeUp", "", "GamePlaySceneDressUp"},
    {"level7DressUp", "", "GamePlaySceneWedding"},
    {"level8", "selection.mp3", "GamePlayScenePlanting"},
    {"level8", "completion-2.mp3", "GamePlayScenePlanting"},
    {"level9", "planting-scene/mud-digging.mp3", "GamePlaySceneTravelling"},
    {"level9", "planting-scene/seed-pouring.mp3", "GamePlaySceneTravelling"},
    {"level9", "shower.mp3", "GamePlaySceneTravelling"},
    {"level10", "ship-cleaning/sponge-working.mp3", ""},  // the last level: home only
};

std::size_t actionsInTree(engine::Node* node) {
    std::size_t count = node->numberOfRunningActions();
    for (engine::Node* child : node->children())
        count += actionsInTree(child);
    return count;
}

bool holdsLevelUp(engine::Node* node) {
    if (dynamic_cast<LevelUp*>(node))
        return true;
    for (engine::Node* child : node->children())
        if (holdsLevelUp(child))
            return true;
    return false;
}

class LeavingDuringALoop : public ScriptedGameWorld,
                           public testing::WithParamInterface<std::tuple<LoopRow, Leave>> {
protected:
    void SetUp() override {
        ScriptedGameWorld::SetUp();
        audioHandle_ = engine::AudioEngine::instance().addObserver([this](const auto& event) {
            if (event.kind == engine::AudioEventKind::effect && event.loop && event.id != 0 &&
                event.path == std::get<0>(GetParam()).loop && loopId_ == 0)
                loopId_ = event.id;
        });
    }
    void TearDown() override {
        engine::AudioEngine::instance().removeObserver(audioHandle_);
        engine::Director::instance().removeFrameHook(hook_);
        engine::Director::instance().startAnimation();
        old_.reset();
        ScriptedGameWorld::TearDown();
    }

    // The button of the level on screen, if it can be tapped now.
    engine::Node* button(LevelScene* level) const {
        engine::Node* node =
            std::get<1>(GetParam()) == Leave::Home ? level->homeButton : level->nextButton;
        if (!node || !node->parent() || !node->isVisible() || node->scaleX() <= 0)
            return nullptr;
        if (!engine::KeyValueStore::instance().boolForKey(storedKey::touchState, true))
            return nullptr;
        return node;
    }

    // At the start of each frame: once the loop sounds and the button can be taken, tap it with
    // a second finger; the frame after, freeze the game so the rest of the script does nothing.
    void watch() {
        engine::Director& director = engine::Director::instance();
        if (old_) {
            director.stopAnimation();
            return;
        }
        if (*std::get<0>(GetParam()).loop) {
            if (loopId_ == 0 || !engine::AudioEngine::instance().isEffectPlaying(loopId_))
                return;
        } else if (director.totalTime() < kVoiceLoopLeaveTime) {
            return;
        }
        engine::Scene* scene = director.runningScene();
        auto* level = scene && !scene->children().empty()
                          ? dynamic_cast<LevelScene*>(scene->children().front())
                          : nullptr;
        engine::Node* target = level ? button(level) : nullptr;
        if (!target)
            return;
        engine::Rect box = target->boundingBox();
        engine::Vec2 at = level->convertToWorldSpace({box.midX(), box.midY()});
        director.eventDispatcher().dispatchTouch(engine::TouchPhase::Began, 7, at);
        director.eventDispatcher().dispatchTouch(engine::TouchPhase::Ended, 7, at);
        if (director.targetScene() != scene)
            old_ = scene;
    }

    std::size_t audioHandle_ = 0, hook_ = 0;
    unsigned loopId_ = 0;
    engine::RefPtr<engine::Scene> old_;
};

}  // namespace

TEST_P(LeavingDuringALoop, NothingOfTheOldLevelGoesOnOnceTheButtonIsTapped) {
    const auto& [row, leave] = GetParam();
    host::ParsedScript script = readScript(row.script);
    ASSERT_TRUE(script.ok());
    engine::Director& director = engine::Director::instance();
    hook_ = director.addFrameHook([this] { watch(); });
    host::GameSession game;
    host::ScriptRunner runner(game, renderer_.get());
    runner.screenshotFolder = files_.string();
    // The script stops at its first check after the tap; that is expected.
    host::ScriptResult result = runner.run(script);
    director.removeFrameHook(hook_);
    ASSERT_TRUE(old_) << "the script never sounded " << row.loop << " with the button free ("
                      << (result.status ? result.failure : "it ran to its end") << ")";
    ASSERT_EQ(screenClass(old_.get()).rfind("GamePlayScene", 0), 0u);
    director.startAnimation();

    // From the frame after the tap to well past the fade: the old tree stays still.
    for (int frame = 0; frame < 30; ++frame) {
        frames(1);
        ASSERT_EQ(actionsInTree(old_.get()), 0u) << "frame " << frame << " after the tap";
        ASSERT_FALSE(holdsLevelUp(old_.get()));
    }
    EXPECT_FALSE(director.isInTransition());
    EXPECT_EQ(screenClass(director.runningScene()),
              leave == Leave::Home ? "GamePlaySceneSelection" : row.nextScreen);
    auto& backend =
        dynamic_cast<engine::RecordingBackend&>(engine::AudioEngine::instance().backend());
    EXPECT_FALSE(engine::AudioEngine::instance().isEffectPlaying(loopId_));
    EXPECT_TRUE(backend.loopingEffects().empty()) << "a loop sounds on the next screen";
}

// Home for every row, next for every level that has one.
std::vector<std::tuple<LoopRow, Leave>> everyWayOut() {
    std::vector<std::tuple<LoopRow, Leave>> rows;
    for (const LoopRow& row : kLoops) {
        rows.emplace_back(row, Leave::Home);
        if (*row.nextScreen)
            rows.emplace_back(row, Leave::Next);
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EachLoopOfLevels1To10, LeavingDuringALoop,
                         testing::ValuesIn(everyWayOut()),
                         [](const testing::TestParamInfo<LeavingDuringALoop::ParamType>& info) {
                             std::string name = std::get<0>(info.param).script;
                             return name + "_" + std::to_string(info.index) +
                                    (std::get<1>(info.param) == Leave::Home ? "_home" : "_next");
                         });
