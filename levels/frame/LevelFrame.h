// The frame every level scene stands on: creation with or without the scene's physics world, the
// listeners, the home, next and photo buttons, the sound button, the two particle systems, the
// voice loop, eye following, the head of the touch dispatch, story popups, hints, success cues,
// the level-complete popup and the two photo captures.
//
// A level derives from LevelScene, hands it a LevelFrameConfig with its own values, and adds only
// its story steps (levelTouchBegan/Moved/Ended and the chains they start). Set-up and entering
// are offered whole (setUpLevelFrame, enterLevelFrame) and step by step, for levels that put
// their own nodes between the steps or change their order.
#pragma once

#include <string>
#include <vector>

#include "ads/loadAd.h"
#include "app/ScreenFactory.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Physics.h"
#include "engine/scene/Scene.h"

namespace engine {
class Node;
class ParticleSystem;
class Sprite;
class Timeline;
class Touch;
}  // namespace engine

class LevelUp;

// Where the level's edge box comes from.
enum class LevelPhysics {
    SceneWorld,  // the scene's physics world is handed to the factory (levels 1, 4 to 10)
    OwnEdgeBox,  // no world is taken; set-up builds the edge box itself (levels 2 and 3)
};

// The random voice line the layer plays for as long as it lives.
enum class LevelVoiceLoop {
    None,
    Expressions,    // "expressions/<0..12>.mp3": wait 2 s, play, wait 10 s
    DressUpVoices,  // "dress-up/speaking/<0..3>.mp3": wait 1 s, draw, wait 2 s, play, wait 10 s
};

enum class LevelPhotoCapture {
    None,
    Full,   // buttons and border hidden, banner undone, thumbnail flown out (levels 2 and 3)
    Short,  // only the capture and "savePhoto" (levels 6 and 7)
};

// One level's values for the frame. Every picture, file and sound name is the level's own.
struct LevelFrameConfig {
    int levelNumber = 0;  // 1 to 10; shown by the level-complete popup
    int nextLevel = 0;    // the level the next button starts; 0 for none

    std::string sceneFile;  // the stage: node tree and timeline
    std::string homePicture = "home.png";
    std::string nextPicture = "next.png";
    std::string capturePicture = "capture.png";
    std::string explosionFile = "particles/explosion.plist";
    std::string sparkleFile = "particles/tinyExp.plist";
    std::string clickSound = "sounds/selection.mp3";  // the home button's click
    bool nextPlaysClick = false;  // the next button clicks (else it stops all effects)

    engine::Vec2 soundButtonPosition{900, 60};
    engine::Vec2 homePosition{900, 130};
    engine::Vec2 nextPosition{900, 200};
    engine::Vec2 capturePosition{1100, 1100};
    int buttonZ = 1;
    bool placeButtonsAtSetUp = false;      // levels 2 and 3 add their buttons in set-up
    bool showCaptureWhenEntering = false;  // levels 6 and 7: added hidden when entering

    int sceneRootZ = 0;
    bool centreSceneRoot = false;  // the root at (480, 320) with anchor (0.5, 0.5)

    // Story popup opened by openStoryPopup(): a child of the stage and its own scene file.
    std::string popupNode;
    std::string popupFile;

    std::string pupilPath;  // the pupil below the stage ("girlRedDress/mainBone/..."); "" none
    float eyeRange = 0;     // how far the pupil moves, in design points

    LevelPhysics physics = LevelPhysics::SceneWorld;
    LevelVoiceLoop voiceLoop = LevelVoiceLoop::Expressions;
    LevelPhotoCapture capture = LevelPhotoCapture::None;
    bool buttonsGated = false;           // home, next and photo react only while buttonsActive
    bool captureShownAfterPhoto = true;  // the photo button comes back after a capture
    bool hintHand = false;               // the bobbing "hand-XS.png" of levels 8 to 10
    // Levels 6 and 7: the sparkle moves after the level's own steps, and only onto a touch the
    // level claims (a page arrow takes no sparkle).
    bool sparkleAfterLevelSteps = false;
    // Levels 8 to 10: the sparkle moves last, after the level's own steps, onto every touch
    // except one that a drag step has taken (claimTouchForDrag).
    bool sparkleLast = false;
    bool homeStopsEffects = true;       // level 7 leaves its sounds running on the way home
    bool nextAlsoStopsEffects = false;  // with nextPlaysClick: the effects stop before the click
};

// The captured photo, in the writable folder.
inline constexpr const char* kGalleryImageName = "GalleryImageName.png";

class LevelScene : public loadAd {
public:
    using loadAd::init;

    // --- Set-up, as a whole or step by step -------------------------------------------------
    // The frame's set-up in order: the base layer, the texture purge, the physics, the contact,
    // acceleration and touch listeners, the frame buttons, the sound button, the particle
    // systems and the stage. False when the base layer's set-up fails.
    bool setUpLevelFrame(const LevelFrameConfig& config, engine::PhysicsWorld* world);
    // Stores the world and puts the visible area's edge box (border 3) on a node at its centre.
    void setPhyWorld(engine::PhysicsWorld* world);
    // The edge box of the levels without a world: visible width by visible height + 200.
    void buildOwnEdgeBox();
    void registerFrameListeners();
    void createFrameButtons();
    void createFrameParticles();
    // Loads sceneRoot and sceneTimeline from the configured scene file.
    void loadStage();

    // --- Entering, as a whole or step by step -----------------------------------------------
    // The frame's entering in order: stage, buttons, interstitial loading screen, voice loop,
    // particles, story popup, hint hand, photo border, black mask, exit dialog. The level runs
    // its own node set-up around it and calls loadAd::onEnter() last.
    void enterLevelFrame();
    // Adds sceneRoot (centred if configured) with sceneTimeline running on it.
    void addStage();
    void addFrameButtons();
    void startVoiceLoop();
    void addFrameParticles();
    // Finds the configured popup child and runs its scene file's timeline on it.
    void attachStoryPopup();
    void addHintHand();
    void addPhotoFrame();
    // The black band above the design area, left free by the banner squeeze.
    void addBlackMask();
    void addExitDialog();
    // Finds the configured pupil and keeps its position as the rest position.
    void findEyeLens();

    // --- Touch -----------------------------------------------------------------------------
    // The common head of every level's touch handling: the scene-touch gate, the layer-space
    // point, eye following, inputBlocked, home, next, photo and the sparkle; then the level's
    // own levelTouchBegan, whose answer it gives (scene touch off or input blocked: false).
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    // Also the handler of a cancelled touch.
    void onTouchEnded(engine::Touch* touch);

    // --- Helpers for the levels' steps ------------------------------------------------------
    // Plays the clip "popup" of `timeline` and, one second later, `sound`; while the loading
    // screen is up, both wait until it has gone.
    void openStoryPopup(engine::Timeline* timeline, const std::string& sound);
    // The configured story popup.
    void openStoryPopup(const std::string& sound);
    // "sounds/success_<0..2>.mp3", with `withSting` also "sounds/mu_<0..3>.mp3", and the
    // explosion restarted (moved to `at` first when given).
    void playSuccessCue(bool withSting, const engine::Vec2* at = nullptr);
    void restartExplosion();
    // Moves the hint hand onto `point` (layer space).
    void pointHintHandAt(engine::Vec2 point);
    // Adds the level-complete popup for the configured level at z-order 20 and shows it.
    LevelUp* showLevelComplete();

    // --- Leaving ---------------------------------------------------------------------------
    // Home: touch off, actions and effects stopped, click, listeners gone, fade to the map.
    void goHome();
    // Next: touch off, effects stopped (or a click), listeners gone, fade to the next level.
    void goNext();

    // --- Photo capture ---------------------------------------------------------------------
    // The full capture: touch and buttons off, sounds, everything but the stage hidden, the
    // border shown, the banner scaling undone, then the screen written to kGalleryImageName.
    void takeFullPhoto();
    // The short capture: the screen written to kGalleryImageName, nothing hidden.
    void takeShortPhoto();
    // The capture callback: restores the screen (full form) and sends "savePhoto" when the
    // picture was written, twice in the full form (now and once the thumbnail has flown out).
    void onScreenShot(bool succeeded, const std::string& path);

    // --- Idle physics handlers (nothing ever collides) --------------------------------------
    bool onContactBegin() { return false; }
    bool onContactPreSolve() { return false; }
    void onContactPostSolve() {}

    const LevelFrameConfig& frameConfig() const { return config_; }

    // --- Frame members ---------------------------------------------------------------------
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* captureButton = nullptr;
    engine::ParticleSystem* explosionParticle = nullptr;
    engine::ParticleSystem* touchSparkle = nullptr;
    engine::Node* sceneRoot = nullptr;
    engine::Timeline* sceneTimeline = nullptr;
    engine::Node* startPopup = nullptr;
    engine::Timeline* popupTimeline = nullptr;
    engine::Sprite* hintHand = nullptr;
    int expressionIndex = 0;
    bool inputBlocked = false;
    bool buttonsActive = false;
    engine::Node* eyeLens = nullptr;
    engine::Vec2 eyeRestPosition;
    engine::Sprite* photoFrame = nullptr;
    engine::PhysicsWorld* physicsWorld = nullptr;
    engine::RefPtr<engine::PhysicsBody> edgeBox;

protected:
    // The level's own reactions, after the frame's head; `p` is in layer space. The answer of
    // levelTouchBegan is the handler's: true (the default) claims the touch, so its moves and
    // its end come to the level.
    virtual bool levelTouchBegan(engine::Vec2 p);
    virtual void levelTouchMoved(engine::Vec2 p);
    virtual void levelTouchEnded(engine::Vec2 p);
    // The photo button was hit: the full capture by default. Levels 6 and 7 gate it themselves.
    virtual void photoButtonTapped();
    // Shows or hides the level's item buttons around a full capture.
    virtual void showItemButtons(bool shown);
    // From levelTouchBegan: this touch picks up something to drag, so no sparkle starts for it.
    void claimTouchForDrag() { dragClaimed_ = true; }

private:
    void followFinger(engine::Vec2 p);
    void restEyes();
    engine::Vec2 layerPoint(engine::Touch* touch) const;
    bool buttonHit(engine::Node* button, engine::Vec2 p) const;
    void restoreAfterPhoto();
    void restartSparkle(engine::Vec2 p);
    void flyThumbnailOut();
    // Holds what set-up makes for entering: the autorelease pool drains between the two.
    template <class T>
    T* keep(T* object) {
        kept_.emplace_back(object);
        return object;
    }
    // Adds `node` at `z` unless it is null or already has a parent (the layer entering again).
    void adopt(engine::Node* node, int z);

    LevelFrameConfig config_;
    std::vector<engine::RefPtr<engine::Ref>> kept_;
    bool dragClaimed_ = false;
    // The photos' thumbnails, kept by the layer (they stay behind the stage once flown out).
    std::vector<engine::Sprite*> thumbnails_;
};

// A new physics scene holding a level layer: Level::create(world) gets the scene's world for
// the world levels; Level::create() takes none for the others. An empty scene when the level's
// set-up fails.
template <class Level>
engine::Scene* levelSceneWithWorld() {
    engine::Scene* scene = engine::Scene::createWithPhysics();
    return sceneHolding(scene, Level::create(scene->physicsWorld()));
}
template <class Level>
engine::Scene* levelSceneWithoutWorld() {
    return sceneHolding(engine::Scene::createWithPhysics(), Level::create());
}
