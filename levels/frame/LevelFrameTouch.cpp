// The level frame's touch handling: the head every level's touch-began shares, the sparkle and
// pupil that follow the finger, and leaving by the home and next buttons.
#include "app/LevelRegistry.h"
#include "engine/core/Director.h"
#include "engine/event/EventListener.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "frontend/GamePlaySceneSelection.h"
#include "levels/frame/LevelFrame.h"
#include "toolkit/LevelNodes.h"

// Returns false before looking at a button when scene touch is off or input is blocked; otherwise
// the answer is levelTouchBegan()'s own. A button hit does not end the method, so the level's
// steps still see a tap that also leaves or takes a photo.
bool LevelScene::onTouchBegan(engine::Touch* touch) {
    if (!isSceneTouchEnable())
        return false;
    engine::Vec2 p = layerPoint(touch);
    followFinger(p);
    if (inputBlocked)
        return false;
    // restartSparkle() does nothing while this flag is set, so a claim left from the previous
    // touch has to be cleared before the first possible restart below.
    dragClaimed_ = false;
    // The gated levels (2 and 3) move the sparkle before they look at the buttons.
    if (config_.buttonsGated)
        restartSparkle(p);
    if (buttonHit(homeButton, p))
        goHome();
    if (buttonHit(nextButton, p))
        goNext();
    if (config_.capture != LevelPhotoCapture::None && buttonHit(captureButton, p))
        photoButtonTapped();
    bool sparkleFirst =
        !config_.buttonsGated && !config_.sparkleAfterLevelSteps && !config_.sparkleLast;
    if (sparkleFirst)
        restartSparkle(p);
    bool claimed = levelTouchBegan(p);
    // With sparkleAfterLevelSteps set, the sparkle restarts if the level claimed the touch;
    // without it, sparkleLast restarts it whatever the level answered.
    if (config_.sparkleAfterLevelSteps ? claimed : config_.sparkleLast)
        restartSparkle(p);
    return claimed;
}

void LevelScene::restartSparkle(engine::Vec2 p) {
    if (!touchSparkle || dragClaimed_)
        return;
    touchSparkle->setPosition(p);
    touchSparkle->resetSystem();
}

void LevelScene::onTouchMoved(engine::Touch* touch) {
    engine::Vec2 p = layerPoint(touch);
    if (touchSparkle)
        touchSparkle->setPosition(p);
    followFinger(p);
    levelTouchMoved(p);
}

void LevelScene::onTouchEnded(engine::Touch* touch) {
    if (touchSparkle)
        touchSparkle->stopSystem();
    restEyes();
    levelTouchEnded(layerPoint(touch));
}

bool LevelScene::levelTouchBegan(engine::Vec2) {
    return true;
}
void LevelScene::levelTouchMoved(engine::Vec2) {}
void LevelScene::levelTouchEnded(engine::Vec2) {}

void LevelScene::photoButtonTapped() {
    if (config_.capture == LevelPhotoCapture::Full)
        takeFullPhoto();
    else if (config_.capture == LevelPhotoCapture::Short)
        takeShortPhoto();
}

void LevelScene::showItemButtons(bool) {}

engine::Vec2 LevelScene::layerPoint(engine::Touch* touch) const {
    // Touches arrive in design points; the layer may be squeezed for the banner.
    return convertToNodeSpace(touch->location());
}

// While a gated level's buttons are inactive, home, next and photo all count as missed, wherever
// the finger is.
bool LevelScene::buttonHit(engine::Node* button, engine::Vec2 p) const {
    if (config_.buttonsGated && !buttonsActive)
        return false;
    return levelNodes::boxContains(button, p);
}

void LevelScene::followFinger(engine::Vec2 p) {
    if (eyeLens && config_.eyeRange > 0)
        iMover(config_.eyeRange, eyeLens, eyeRestPosition, p);
}

void LevelScene::restEyes() {
    if (eyeLens)
        eyeLens->setPosition(eyeRestPosition);
}

// --- Leaving ---------------------------------------------------------------------------------

void LevelScene::goHome() {
    disableSceneTouch();
    stopAllActions();
    if (config_.homeStopsEffects)
        stopAllEffect();
    playEffect(config_.clickSound);
    // The dispatcher is shared between scenes, so it is emptied before createScene() runs; in the
    // other order, listeners registered while the new scene is built would go too.
    engine::Director::instance().eventDispatcher().removeAllEventListeners();
    runWithInterScene(GamePlaySceneSelection::createScene());
}

void LevelScene::goNext() {
    disableSceneTouch();
    // The click has to follow any stop, or it would be silenced at once. With nextPlaysClick
    // alone, running effects carry on; without it they stop and no click is heard.
    if (!config_.nextPlaysClick || config_.nextAlsoStopsEffects)
        stopAllEffect();
    if (config_.nextPlaysClick)
        playEffect(config_.clickSound);
    engine::Director::instance().eventDispatcher().removeAllEventListeners();
    if (engine::Scene* next = createLevelScene(config_.nextLevel))
        runWithInterScene(next);
}
