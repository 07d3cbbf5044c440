// Level 6, make-up: set-up, entering, the intro after the transition, the category buttons, the
// paged column, the flight of a chosen item onto the bride's face, and the photo it arms.
#include "levels/GamePlaySceneMakeUp.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/LevelRegistry.h"
#include "engine/action/Composite.h"
#include "engine/action/Interval.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"
#include "levels/DressingRoomLevel.h"
#include "toolkit/LevelNodes.h"

// frameValues gives the same number as levelNumber; the two have to be changed together.
REGISTER_LEVEL(6, GamePlaySceneMakeUp)

using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runTimelineOn;
using levelNodes::setShown;
using levelNodes::wait;

namespace {

using dressingRoomLevel::kClick;
constexpr const char* kCategoryClick = "selection.mp3";
constexpr const char* kItemClick = "sounds/selection1.mp3";
constexpr float kFlightTime = 0.5f;
// The middle one of the column's three slots. landItem returns the flyer here, so the next flight
// of that category starts from the column.
constexpr engine::Vec2 kFlyerHome{910, 390};
// The buttons' resting frame, held while a column is open or an item flies.
constexpr int kButtonsResting = 160;

// Holds all that differs between the categories, so that chooseItem and landItem need no case for
// each. Adding a category means a row here, in the order of the enum, and room in flyers,
// faceParts and the buttons.
struct MakeUpItem {
    const char* smallFolder;
    const char* largeFolder;
    const char* flyer;
    const char* facePart;  // below the bride
    engine::Vec2 target;
    const char* voice;
    bool closesColumnFirst;  // else the click comes before the column closes
};

// Indexed by GamePlaySceneMakeUp::Category.
constexpr MakeUpItem kMakeUpItems[] = {
    {"makeUp/smallLipstick/",
     "makeUp/lipStick/",
     "selecLipSticks",
     "mainBone/headBone/lip1",
     {503, 340},
     "when-girl-or-boy-come/4.mp3",
     true},
    {"makeUp/smalllens/",
     "makeUp/lens/",
     "selecLens",
     "mainBone/headBone/lenzBone/lenz",
     {496, 430},
     "when-girl-or-boy-come/3.mp3",
     true},
    {"makeUp/smallEyeLashes/",
     "makeUp/eyeLashes/",
     "selecEyeLashes",
     "mainBone/headBone/eyelash",
     {492, 428},
     "when-girl-or-boy-come/2.mp3",
     false},
    {"makeUp/smallBlushOn/",
     "makeUp/blushOn/",
     "selecBlushOn",
     "mainBone/headBone/blushOn",
     {496, 370},
     "when-girl-or-boy-come/1.mp3",
     false},
};

// The expression voices of the intro cycle, each after its pause.
constexpr dressingRoomLevel::ExpressionVoice kExpressionCycle[] = {
    {1, 5}, {2, 3}, {3, 3}, {8, 3}, {4, 4}, {5, 3}, {6, 3}, {7, 4}, {8, 3},
};

// Takes the values shared by the dressing room levels and replaces those that are this level's
// own.
LevelFrameConfig frameValues() {
    LevelFrameConfig values = dressingRoomLevel::frameValues();
    values.levelNumber = 6;
    values.nextLevel = 7;
    values.sceneFile = "makeUp.csb";
    values.homePosition = {40, 540};
    values.nextPosition = {40, 480};
    values.capturePosition = {250, 580};
    values.soundButtonPosition = {40, 420};
    values.nextAlsoStopsEffects = true;
    values.popupNode = "popup1";
    values.popupFile = "popups2/makeupPopup.csb";
    return values;
}

// The folder must end in a slash: "makeUp/lens/" and 3 give "makeUp/lens/3.png".
std::string picture(const char* folder, int number) {
    return std::string(folder) + std::to_string(number) + ".png";
}

}  // namespace

// --- Set-up ----------------------------------------------------------------------------------

bool GamePlaySceneMakeUp::init(engine::PhysicsWorld* world) {
    // Has to come first and succeed, since the find methods below search from sceneRoot. On
    // failure nothing else is touched and false goes to the caller.
    if (!dressingRoomLevel::setUp(*this, frameValues(), world))
        return false;
    findGirl();
    findFlyersAndCurtains();
    findButtons();
    buildItemPictures();
    return true;
}

// The face parts are looked up below the girl by the paths in kMakeUpItems, so girlNode has to be
// found before the loop.
void GamePlaySceneMakeUp::findGirl() {
    girlNode = engine::findChild(sceneRoot, "girl");
    // Timelines start on their nodes now, so that the nodes hold them until they play.
    girlTimeline = runTimelineOn(girlNode, "girlSkeletonRedDress.csb");
    findEyeLens();
    for (std::size_t c = 0; c < faceParts.size(); ++c)
        faceParts[c] = engine::findChildAs<engine::Sprite>(girlNode, kMakeUpItems[c].facePart);
}

// The flyers share the category index with kMakeUpItems. Curtain names count from one, so entry 0
// is "curtain1".
void GamePlaySceneMakeUp::findFlyersAndCurtains() {
    for (std::size_t c = 0; c < flyers.size(); ++c)
        flyers[c] = engine::findChildAs<engine::Sprite>(sceneRoot, kMakeUpItems[c].flyer);
    for (std::size_t i = 0; i < curtains.size(); ++i) {
        curtains[i] = engine::findChild(sceneRoot, "curtain" + std::to_string(i + 1));
        curtainTimelines[i] = runTimelineOn(curtains[i], "curtain.csb");
    }
}

// Button names count from zero, so "btn2" is category 2. They are searched for below girlBtns and
// not from sceneRoot, where onEnter looks up the btn0 and btn1 that it hides.
void GamePlaySceneMakeUp::findButtons() {
    girlBtns = engine::findChild(sceneRoot, "girlBtns");
    buttonsTimeline = runTimelineOn(girlBtns, "makeUpBtns.csb");
    buttonsTimeline2 = runTimelineOn(girlBtns, "makeUpBtns.csb");
    for (std::size_t k = 0; k < categoryButtons.size(); ++k)
        categoryButtons[k] = engine::findChild(girlBtns, "btn" + std::to_string(k));
}

// The small folders go in by table order, which is what lets the category of a picked item serve
// as an index into kMakeUpItems later.
void GamePlaySceneMakeUp::buildItemPictures() {
    ItemPickerConfig config;
    for (const MakeUpItem& item : kMakeUpItems)
        config.folders.emplace_back(item.smallFolder);
    config.slots = {{910, 490}, {910, 390}, {910, 290}};
    std::tie(itemsGrid, upArrow, downArrow) =
        dressingRoomLevel::buildColumn(itemPicker, sceneRoot, config);
}

// --- Entering --------------------------------------------------------------------------------

void GamePlaySceneMakeUp::onEnter() {
    dressingRoomLevel::enterRoom(*this, itemPicker, true);
    // All four flyers stay hidden until chooseItem gives one its picture.
    setShown(flyers[Eyelashes], false);
    setShown(flyers[Lipstick], false);
    setShown(flyers[Lenses], false);
    // Left over in the stage file; this level never shows them.
    setShown(engine::findChild(sceneRoot, "btn0"), false);
    setShown(engine::findChild(sceneRoot, "btn1"), false);
    loadInterAd(this, nullptr);
    addFrameParticles();
    setShown(flyers[Blush], false);
    setShown(eyeLens, true);
    addBlackMask();
    addExitDialog();
    LevelScene::onEnter();
}

void GamePlaySceneMakeUp::onEnterTransitionDidFinish() {
    LevelScene::onEnterTransitionDidFinish();
    stopAllEffect();
    startIntro();
    startExpressionCycle();
    // Until these flags are set tryCategory ignores the buttons. They go up three seconds after
    // the transition, all categories together, so the player may take them in any order.
    levelNodes::runSequence(this, {wait(3.0f), call([this] { categoryReady.fill(true); })});
}

// Runs on the girl's node, so stopping all her actions would end the intro as well. Counted from
// its start, the popup opens at 3 seconds; voice, breathing, curtains and buttons start at 8; the
// buttons go over to their looping clip at 11.1.
void GamePlaySceneMakeUp::startIntro() {
    levelNodes::runSequence(girlNode,
                            {
                                wait(3.0f),
                                call([this] { openStoryPopup("popupSounds/makeup/popup.mp3"); }),
                                wait(5.0f),
                                call([this] {
                                    playEffect("sounds/makeUp/speaking/start.mp3");
                                    playClip(girlTimeline, "breath", true);
                                    for (engine::Timeline* curtain : curtainTimelines)
                                        playClip(curtain, "anim", true);
                                    playClip(buttonsTimeline2, "animation1", false);
                                }),
                                wait(3.1f),
                                call([this] { playClip(buttonsTimeline2, "animation2", true); }),
                            });
}

void GamePlaySceneMakeUp::startExpressionCycle() {
    dressingRoomLevel::startExpressionCycle(*this, kExpressionCycle,
                                            dressingRoomLevel::PauseComes::BeforeVoice);
}

// --- Touch -----------------------------------------------------------------------------------

bool GamePlaySceneMakeUp::levelTouchBegan(engine::Vec2 p) {
    // The category test does not end the touch: the same point is then tried on the arrows and the
    // items. An arrow does end it, so that a page turn can't also pick an item from the new page.
    tryCategory(p);
    if (tryPaging(p))
        return false;
    tryItem(p);
    return true;
}

void GamePlaySceneMakeUp::photoButtonTapped() {
    if (!captureReady)
        return;
    // Cleared before the photo is taken, so a second tap does nothing until chooseItem arms the
    // button again.
    captureReady = false;
    // Disarmed: the button stops pulsing and goes until the next item arms it again.
    captureButton->stopAllActions();
    // The pulse can be stopped at any point between 1.0 and 1.1, so the size is set back by hand.
    captureButton->setScale(1.0f, 1.0f);
    captureButton->setVisible(false);
    playEffect("sounds/camera.mp3");
    takeShortPhoto();
}

// Opens the column for the button under the finger. While an item flies, no button reacts, so the
// column stays shut until landItem. The same button may be tapped again; it just opens its column
// anew.
void GamePlaySceneMakeUp::tryCategory(engine::Vec2 p) {
    for (std::size_t k = 0; k < categoryButtons.size(); ++k) {
        if (itemFlying || !categoryReady[k] || !levelNodes::boxContains(categoryButtons[k], p))
            continue;
        if (buttonsTimeline2)
            buttonsTimeline2->gotoFrameAndPause(kButtonsResting);
        // Must be set before gridFun, which opens the column for whatever category holds.
        category = static_cast<int>(k);
        playEffect(kCategoryClick);
        gridFun();
    }
}

// turnPage reports whether the touch changed the page; only then is the column opened again, for
// the same category, to show it. True tells levelTouchBegan to stop there.
bool GamePlaySceneMakeUp::tryPaging(engine::Vec2 p) {
    if (!itemPicker.turnPage(p))
        return false;
    playEffect(kClick);
    gridFun();
    return true;
}

// A touch beside the pictures yields an empty optional and nothing happens.
void GamePlaySceneMakeUp::tryItem(engine::Vec2 p) {
    if (std::optional<PickedItem> item = itemPicker.itemAt(p))
        chooseItem(item->category, item->number);
}

void GamePlaySceneMakeUp::gridFun() {
    itemPicker.open(category);
}

void GamePlaySceneMakeUp::gridFunOut() {
    itemPicker.close();
}

// --- An item's flight ------------------------------------------------------------------------

void GamePlaySceneMakeUp::chooseItem(int chosen, int number) {
    // chosen is used as an index here and in the arrays below without a check, so it has to be one
    // of the categories.
    const MakeUpItem& item = kMakeUpItems[chosen];
    if (item.closesColumnFirst)
        gridFunOut();
    playEffect(kItemClick);
    if (!item.closesColumnFirst)
        gridFunOut();

    // Blocks the category buttons until landItem clears it. Both ways out of this method lead
    // there, at once or at the end of the flight; a new early return below this line would leave
    // the buttons dead.
    itemFlying = true;
    engine::Sprite* flyer = flyers[static_cast<std::size_t>(chosen)];
    if (flyer) {
        flyer->setTexture(picture(item.largeFolder, number));
        flyer->setVisible(true);
    }
    // The old pulse is stopped and the size reset first, otherwise each further item would add
    // another pulse to the one still running.
    if (captureButton) {
        captureButton->stopAllActions();
        captureButton->setScale(1.0f, 1.0f);
        captureButton->setVisible(true);
        scaleUpDown(captureButton, 0.3f, 1.1f, 1.0f);
    }
    // Armed at the choice, not at the landing, so a photo can already be taken during the half
    // second of flight.
    captureReady = true;
    if (buttonsTimeline2)
        buttonsTimeline2->gotoFrameAndPause(kButtonsResting);

    // With no flyer to move there is no action to wait for, so the item lands straight away and
    // still reaches the face.
    if (!flyer) {
        landItem(chosen, number);
        return;
    }
    flyer->runAction(engine::Sequence::create({
        engine::MoveTo::create(kFlightTime, item.target),
        call([this, chosen, number] { landItem(chosen, number); }),
    }));
}

// Second half of the choice, called by the flight's last action or directly by chooseItem. It
// frees the buttons and puts the item on the face.
void GamePlaySceneMakeUp::landItem(int chosen, int number) {
    const MakeUpItem& item = kMakeUpItems[chosen];
    itemFlying = false;
    restartExplosion();
    playEffect(item.voice);
    // The face part takes the same large picture the flyer carried, so the item seems to stay
    // where it landed.
    if (engine::Sprite* part = faceParts[static_cast<std::size_t>(chosen)]) {
        part->setTexture(picture(item.largeFolder, number));
        part->setVisible(true);
    }
    // Starts the buttons' loop again, which chooseItem had frozen on the resting frame.
    playClip(buttonsTimeline2, "animation2", true);
    if (engine::Sprite* flyer = flyers[static_cast<std::size_t>(chosen)]) {
        // Hidden before it is moved, so the jump back to the column is not seen.
        flyer->setVisible(false);
        flyer->setPosition(kFlyerHome);
    }
}
