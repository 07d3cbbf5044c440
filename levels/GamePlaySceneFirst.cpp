// Level 1's set-up, entering, opening and touch dispatch. The machines are in
// GamePlaySceneFirstMachines.cpp, the brushing, breakfast and letter in
// GamePlaySceneFirstBreakfast.cpp.
#include "levels/GamePlaySceneFirst.h"

#include <string>

#include "app/LevelRegistry.h"
#include "engine/action/Composite.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneFirstAssets.h"
#include "toolkit/LevelNodes.h"

// Level 1 is built in two stages: entering finds the nodes and attaches their timelines, and the
// end of the transition starts the looping clips and a timed opening. The opening finishes by
// setting part1Ready1, the first step flag. From then on touches drive the level: each new touch
// is offered to five step tests in a fixed order, while moves and lifts serve only the tooth
// brushing. Node pointers are filled by name and can be null, so much of the code tests them
// before use.
REGISTER_LEVEL(1, GamePlaySceneFirst)

using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runTimelineOn;
using levelNodes::setShown;
using levelNodes::wait;

namespace {

// Both paths start below the letter fairy's node and end in a slash, so that a node name can be
// appended directly.
constexpr const char* kRightHand = "mainBone/rightShoulderBone/rightArmBone/rightHandBone/";
constexpr const char* kLeftHand = "mainBone/leftShoulderBone/leftArmBone/leftHandBone/";

}  // namespace

// Static and free of any instance state, so init can hand the values over before a single node has
// been found.
LevelFrameConfig GamePlaySceneFirst::frameValues() {
    LevelFrameConfig values;
    values.levelNumber = 1;
    values.nextLevel = 2;
    values.sceneFile = level1::kSceneFile;
    values.soundButtonPosition = {900, 60};
    values.homePosition = {900, 130};
    values.nextPosition = {900, 200};
    values.centreSceneRoot = true;
    // The eye belongs to `girlRedDress`, not to `girl`, so renaming that node in the stage breaks
    // this path too.
    values.pupilPath = "girlRedDress/mainBone/headBone/lenzBone/lenz";
    values.eyeRange = 3;
    values.physics = LevelPhysics::SceneWorld;
    values.voiceLoop = LevelVoiceLoop::Expressions;
    return values;
}

// Sets up the frame only. The level's own node and timeline members stay null until onEnter fills
// them.
bool GamePlaySceneFirst::init(engine::PhysicsWorld* world) {
    return setUpLevelFrame(frameValues(), world);
}

// --- Entering --------------------------------------------------------------------------------

void GamePlaySceneFirst::onEnter() {
    addFrameButtons();
    loadInterAd(this, nullptr);
    startVoiceLoop();
    addFrameParticles();
    // The searches below begin at sceneRoot, so the stage is added before them.
    addStage();

    popup1 = engine::findChild(sceneRoot, "popup1");
    popup1Timeline = runTimelineOn(popup1, "popups2/invitationpopup.csb");
    popup2 = engine::findChild(sceneRoot, "popup2");
    popup2Timeline = runTimelineOn(popup2, "popups2/invitationpopup2.csb");
    // Holds the stage on its first frame until startOpening plays "part1Come" on this timeline.
    if (sceneTimeline)
        sceneTimeline->gotoFrameAndPause(0);

    girl = engine::findChild(sceneRoot, "girl");
    girlTimeline = runTimelineOn(girl, "girlSkeleton.csb");
    girlRedDress = engine::findChild(sceneRoot, "girlRedDress");
    girlRedDressTimeline = runTimelineOn(girlRedDress, "girlSkeletonRedDress.csb");
    findEyeLens();

    curtain1 = engine::findChild(sceneRoot, "curtain1");
    curtain1Timeline = runTimelineOn(curtain1, "curtain.csb");
    curtain2 = engine::findChild(sceneRoot, "curtain2");
    curtain2Timeline = runTimelineOn(curtain2, "curtain.csb");
    part1 = engine::findChild(sceneRoot, "part1");
    part1Timeline = runTimelineOn(part1, "1stScenePart1.csb");
    // Several nodes are called "fairy". Each machine's fairy is therefore searched for from its
    // own part, and only the letter fairy from the stage root.
    fairy1Timeline = runTimelineOn(engine::findChild(part1, "fairy"), level1::kFairyFile);
    part2 = engine::findChild(sceneRoot, "part2");
    part2Timeline = runTimelineOn(part2, "1stScenePart2.csb");
    fairy2Timeline = runTimelineOn(engine::findChild(part2, "fairy"), level1::kFairyFile);
    part3 = engine::findChild(sceneRoot, "part3");
    part3Timeline = runTimelineOn(part3, "1stScenePart3.csb");
    fairy3Timeline = runTimelineOn(engine::findChild(part3, "fairy"), level1::kFairyFile);
    letterFairy = engine::findChild(sceneRoot, "fairy");
    letterFairyTimeline = runTimelineOn(letterFairy, level1::kFairyFile);

    // Reads part1 to part3, their timelines, the fairies' timelines and letterFairy, so it must
    // come after all of them are assigned. The letter box and rope shown next are in turn found by
    // it.
    findStageNodes();
    setShown(letterBox1, true);
    setShown(letterRope, true);

    addBlackMask();
    addExitDialog();
    LevelScene::onEnter();
}

// The timelines are stored even when the part is missing; the rect, hand and rings then keep their
// null defaults.
void GamePlaySceneFirst::findMachine(Machine& machine, engine::Node* part,
                                     engine::Timeline* timeline, engine::Timeline* fairyTimeline) {
    machine.part = part;
    machine.timeline = timeline;
    machine.fairyTimeline = fairyTimeline;
    if (!part)
        return;
    machine.rect = engine::findChild(part, "rect");
    machine.hand = engine::findChild(part, "handPointing");
    // Names count from 1 and the array from 0: rings[0] is "ring1" and rings[5] is "ring6".
    for (std::size_t i = 0; i < machine.rings.size(); ++i)
        machine.rings[i] = engine::findChild(part, "ring" + std::to_string(i + 1));
}

void GamePlaySceneFirst::findStageNodes() {
    findMachine(machine1, part1, part1Timeline, fairy1Timeline);
    findMachine(machine2, part2, part2Timeline, fairy2Timeline);
    findMachine(machine3, part3, part3Timeline, fairy3Timeline);
    if (part3) {
        milkPack = engine::findChild(part3, "milkPack");
        chair = engine::findChild(part3, "chair");
        // A second hand in the same part, separate from machine3.hand, which is "handPointing".
        chairHand = engine::findChild(part3, "handPointing1");
    }
    // Everything below except the letter fairy's nodes is searched for from the root; without one
    // all of it stays null.
    if (!sceneRoot)
        return;
    tube = engine::findChild(sceneRoot, "tube");
    brush = engine::findChild(sceneRoot, "brush");
    paste2 = brush ? engine::findChild(brush, "paste2") : nullptr;
    // Shares the name "rect" with the machines' tap areas, which are searched for from their parts
    // instead.
    teethRect = engine::findChild(sceneRoot, "rect");
    teethParticle = engine::findChild(sceneRoot, "teethParticle");
    glass = engine::findChild(sceneRoot, "glass");
    glassUpperPart = engine::findChild(sceneRoot, "glassUpperPart");
    for (std::size_t i = 0; i < foods.size(); ++i)
        foods[i] = engine::findChild(sceneRoot, "food" + std::to_string(i + 1));
    handPointingBag = engine::findChild(sceneRoot, "handPointingBag");
    shineParticle = levelNodes::findParticles(sceneRoot, "shineParticle");
    dressParticle = levelNodes::findParticles(sceneRoot, "dressParticle");
    // These nodes hang on the fairy's hand bones, so letterFairy must have been found before this
    // runs.
    if (letterFairy) {
        std::string right = kRightHand, left = kLeftHand;
        letterBox1 = engine::findChild(letterFairy, right + "letterBox1");
        letterBox2 = engine::findChild(letterFairy, right + "letterBox2");
        letterRope = engine::findChild(letterFairy, right + "letterRope");
        magicStick = engine::findChild(letterFairy, left + "magicStick");
        magicParticle = engine::findChild(letterFairy, left + "magicParticle");
    }
}

// --- Opening ---------------------------------------------------------------------------------

void GamePlaySceneFirst::onEnterTransitionDidFinish() {
    LevelScene::onEnterTransitionDidFinish();
    playClip(curtain1Timeline, "anim", true);
    playClip(curtain2Timeline, "anim", true);
    startGirlLoop();
    playClip(girlRedDressTimeline, level1::kBreath, true);
    startOpening();
}

void GamePlaySceneFirst::startGirlLoop() {
    // The girl in her new dress stays hidden until the end; her loop runs all along.
    if (!girl)
        return;
    // One lap lasts 1 + 3.33 + 3.33 + 4 = 11.66 s. The clips are started without looping and the
    // waits alone set the pace, so a clip of another length needs its wait changed as well.
    girl->runAction(engine::RepeatForever::create(engine::Sequence::create({
        wait(1.0f),
        call([this] { playClip(girlTimeline, "selfie", false); }),
        wait(3.33f),
        call([this] { playClip(girlTimeline, level1::kBreath, false); }),
        wait(3.33f),
        call([this] { playClip(girlTimeline, "dance", false); }),
        wait(4.0f),
    })));
}

// Timed from the end of the transition: the machine comes at 5 s, its fairy at 6.5 s, and the
// first tap is armed at 8.5 s. Until then part1Ready1 is not set by this chain.
void GamePlaySceneFirst::startOpening() {
    levelNodes::runSequence(this, {
                                      wait(5.0f),
                                      call([this] {
                                          playEffect(level1::kVoiceStart);
                                          playClip(sceneTimeline, "part1Come", false);
                                      }),
                                      wait(1.5f),
                                      call([this] {
                                          playEffect(level1::kFairyComes);
                                          playClip(part1Timeline, level1::kFairyComeClip, false);
                                          playClip(fairy1Timeline, level1::kFlying, true);
                                      }),
                                      wait(2.0f),
                                      call([this] {
                                          // The hint and the flag go together, so the hand appears
                                          // just when the tap begins to count. A missing hand is
                                          // skipped inside the call and the flag is still set.
                                          showShakingHand(machine1.hand, 0, 5);
                                          part1Ready1 = true;
                                      }),
                                  });
}

// `dx` and `dy` are handed on as the shake's offsets; the opening passes 0 and 5.
void GamePlaySceneFirst::showShakingHand(engine::Node* hand, float dx, float dy) {
    if (!hand)
        return;
    hand->setVisible(true);
    shakeNode(hand, dx, dy, level1::kHandShakeSeconds);
}

// --- Touch -----------------------------------------------------------------------------------

bool GamePlaySceneFirst::levelTouchBegan(engine::Vec2 p) {
    // Every test uses the node's bounding box in its parent's space as it stands: the stage
    // sits at the layer's origin and each machine at the stage's when it is in place.
    testFirstMachine(p);
    // No test reports a hit, so all five run for every touch. A flag that one test sets at once
    // would already count for the tests after it in the same touch, which makes the order matter.
    testSecondMachine(p);
    testBathroom(p);
    testThirdMachine(p);
    testBreakfast(p);
    // Claimed even when nothing was hit, because the brushing needs the moves and the lift that
    // follow.
    return true;
}

void GamePlaySceneFirst::levelTouchMoved(engine::Vec2 p) {
    // Both flags are needed to brush, but the lift below asks for `brushing` alone. If brushReady
    // is cleared in mid-drag, moves stop counting and the lift still puts the brush down.
    if (brushReady && brushing)
        brushTeeth(p);
}

void GamePlaySceneFirst::levelTouchEnded(engine::Vec2) {
    if (brushing)
        putBrushDown();
}
