// The frame values and the expression-voice cycle shared by levels 6 and 7.
#include "levels/DressingRoomLevel.h"

#include <string>
#include <vector>

#include "engine/action/Composite.h"
#include "engine/studio/NodeSearch.h"
#include "toolkit/LevelNodes.h"

namespace dressingRoomLevel {

// Holds the steps that levels 6 and 7 have in common and keeps no state of its own: everything it
// changes lives in the scene and the picker passed in. A level takes the shared values, adds its
// own, and hands them to the set-up, whose false result means that no music was started. Entering
// the room and building the column then work on the same picker. The voice cycle is one endless
// action on the scene, so it stops together with the scene's other actions.
LevelFrameConfig frameValues() {
    LevelFrameConfig values;
    values.showCaptureWhenEntering = true;
    values.explosionFile = "explosion.plist";
    values.sparkleFile = "particles/tinyExp.plist";
    values.clickSound = kClick;
    values.nextPlaysClick = true;
    values.sparkleAfterLevelSteps = true;
    values.sceneRootZ = 1;
    values.pupilPath = "girl/mainBone/headBone/lenzBone/lenz";
    values.eyeRange = 3;
    values.physics = LevelPhysics::SceneWorld;
    values.voiceLoop = LevelVoiceLoop::DressUpVoices;
    values.capture = LevelPhotoCapture::Short;
    return values;
}

bool setUp(LevelScene& scene, const LevelFrameConfig& values, engine::PhysicsWorld* world) {
    if (!scene.setUpLevelFrame(values, world))
        return false;
    scene.playbackGroundMusic("sounds/bg.mp3");
    return true;
}

void enterRoom(LevelScene& scene, ItemPicker& picker, bool withStoryPopup) {
    scene.addStage();
    if (withStoryPopup)
        scene.attachStoryPopup();
    picker.hideFrame();
    scene.playEffect("dress-up/speaking/start.mp3");
    scene.startVoiceLoop();
    picker.attach(&scene, 2);
    scene.addFrameButtons();
}

std::tuple<engine::Node*, engine::Node*, engine::Node*> buildColumn(
    ItemPicker& picker, engine::Node* sceneRoot, const ItemPickerConfig& config) {
    // A name that isn't found is passed on to the picker and to the caller as null, so both have
    // to allow for it.
    engine::Node* grid = engine::findChild(sceneRoot, "itemsGrid");
    engine::Node* up = engine::findChild(sceneRoot, "up");
    engine::Node* down = engine::findChild(sceneRoot, "down");
    picker.build(config);
    picker.setFrame(grid, up, down);
    return {grid, up, down};
}

void startExpressionCycle(LevelScene& scene, std::span<const ExpressionVoice> voices,
                          PauseComes pauseComes) {
    std::vector<engine::FiniteTimeAction*> steps;
    for (const ExpressionVoice& voice : voices) {
        // The text is local to this turn of the loop, so the lambda keeps its own copy to play
        // later; number 3 gives "sounds/expressions/3.mp3". The scene is held by reference, which
        // works because the scene itself runs the action.
        std::string file = "sounds/expressions/" + std::to_string(voice.number) + ".mp3";
        engine::FiniteTimeAction* play =
            levelNodes::call([&scene, file] { scene.playEffect(file); });
        // Just one of the two tests holds, so each voice adds two steps. With pauses of 2 s and 4
        // s, BeforeVoice gives 2 s, first voice, 4 s, second voice, while AfterVoice starts with
        // the first voice at once.
        if (pauseComes == PauseComes::BeforeVoice)
            steps.push_back(levelNodes::wait(voice.pause));
        steps.push_back(play);
        if (pauseComes == PauseComes::AfterVoice)
            steps.push_back(levelNodes::wait(voice.pause));
    }
    scene.runAction(engine::RepeatForever::create(engine::Sequence::create(steps)));
}

}  // namespace dressingRoomLevel
