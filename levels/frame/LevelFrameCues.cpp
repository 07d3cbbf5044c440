// The level frame's story popups, hints, success cues, level-complete popup and photo captures.
#include <cstdlib>

#include "ads/SendMessageWithParams.h"
#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/base/WeakRef.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "frontend/LevelUp.h"
#include "levels/frame/LevelFrame.h"
#include "toolkit/LevelNodes.h"

using levelNodes::call;
using levelNodes::wait;

namespace {

constexpr engine::Vec2 kThumbnailStart{480, 320};
constexpr engine::Vec2 kThumbnailGone{480, -130};
constexpr float kLoadingScreenPoll = 1.0f / 30;  // one frame

void sendSavePhoto() {
    SendMessageWithParams("savePhoto", nullptr);
}

}  // namespace

// --- Story popup, hints, success --------------------------------------------------------------

void LevelScene::openStoryPopup(engine::Timeline* timeline, const std::string& sound) {
    // Opened under the loading screen, a popup would have closed before anyone could read it;
    // it waits until the screen has gone, however long the stored "load" keeps it up.
    if (loadingBg && loadingBg->parent()) {
        levelNodes::runSequence(this, {wait(kLoadingScreenPoll), call([this, timeline, sound] {
                                           openStoryPopup(timeline, sound);
                                       })});
        return;
    }
    levelNodes::playClip(timeline, "popup", false);
    levelNodes::runSequence(this, {wait(1.0f), call([this, sound] { playEffect(sound); })});
}

void LevelScene::openStoryPopup(const std::string& sound) {
    openStoryPopup(popupTimeline, sound);
}

void LevelScene::playSuccessCue(bool withSting, const engine::Vec2* at) {
    playEffect("sounds/success_" + std::to_string(lrand48() % 3) + ".mp3");
    if (withSting)
        playEffect("sounds/mu_" + std::to_string(lrand48() % 4) + ".mp3");
    if (at && explosionParticle)
        explosionParticle->setPosition(*at);
    restartExplosion();
}

void LevelScene::restartExplosion() {
    levelNodes::restartParticles(explosionParticle);
}

void LevelScene::pointHintHandAt(engine::Vec2 point) {
    if (hintHand)
        hintHand->setPosition(point);
}

LevelUp* LevelScene::showLevelComplete() {
    LevelUp* popup = LevelUp::createLevelUp(nullptr, this, config_.levelNumber);
    if (!popup)
        return nullptr;
    addChild(popup, 20);
    popup->showLevel();
    return popup;
}

// --- Photo capture ---------------------------------------------------------------------------

void LevelScene::takeFullPhoto() {
    disableSceneTouch();
    buttonsActive = false;
    playEffect("sounds/camera.mp3");
    playEffect("sounds/completion.mp3");
    levelNodes::setShown(homeButton, false);
    levelNodes::setShown(nextButton, false);
    levelNodes::setShown(captureButton, false);
    hideSoundBtn();
    levelNodes::setShown(photoFrame, true);
    levelNodes::setShown(touchSparkle, false);
    showItemButtons(false);
    // An earlier photo's thumbnail may still be on its way out: it is no part of this one.
    for (engine::Sprite* thumbnail : thumbnails_)
        levelNodes::setShown(thumbnail, false);
    setScale(1.0f, 1.0f);
    takeShortPhoto();
}

void LevelScene::takeShortPhoto() {
    // The capture calls back from a later frame; the level may be gone by then.
    engine::WeakRef<LevelScene> self(this);
    engine::captureScreen(kGalleryImageName, [self](bool succeeded, const std::string& path) {
        if (LevelScene* level = self.get())
            level->onScreenShot(succeeded, path);
    });
}

void LevelScene::onScreenShot(bool succeeded, const std::string&) {
    if (config_.capture != LevelPhotoCapture::Full) {
        if (succeeded)
            sendSavePhoto();
        return;
    }
    restoreAfterPhoto();
    // The border goes whatever the outcome: left up, it would stay over the game.
    levelNodes::setShown(photoFrame, false);
    if (!succeeded)
        return;
    sendSavePhoto();
    flyThumbnailOut();
}

void LevelScene::restoreAfterPhoto() {
    enableSceneTouch();
    buttonsActive = true;
    levelNodes::setShown(homeButton, true);
    levelNodes::setShown(nextButton, true);
    if (config_.captureShownAfterPhoto)
        levelNodes::setShown(captureButton, true);
    showSoundBtn();
    levelNodes::setShown(touchSparkle, true);
    showItemButtons(true);
    for (engine::Sprite* thumbnail : thumbnails_)
        levelNodes::setShown(thumbnail, true);
    setSceneScale(this);
}

void LevelScene::flyThumbnailOut() {
    std::string file = engine::FileUtils::instance().writablePath() + kGalleryImageName;
    // The file is rewritten by every capture; a cached copy would show the previous photo.
    engine::TextureCache::instance().removeTextureForName(file);
    engine::Sprite* thumbnail = engine::Sprite::create(file);
    thumbnail->setPosition(kThumbnailStart);
    addChild(thumbnail, 5);
    thumbnails_.push_back(thumbnail);

    engine::DisplayView* view = engine::Director::instance().displayView();
    engine::Size window = view->frameSize();
    engine::Rect box = thumbnail->boundingBox();
    float s = view->scaleY();
    if (box.size.width > 0 && box.size.height > 0)
        thumbnail->setScale(window.width / box.size.width * 0.5f,
                            window.height / box.size.height * 0.5f);

    // The chain runs on the thumbnail itself, so it goes with it.
    thumbnail->runAction(engine::Sequence::create({
        wait(1.0f),
        engine::Spawn::create({
            engine::EaseCubicIn::create(engine::MoveTo::create(0.5f, kThumbnailGone)),
            engine::ScaleTo::create(1.0f, 0.15f / s),
        }),
        wait(0.2f),
        call([thumbnail] {
            thumbnail->setLocalZOrder(0);
            sendSavePhoto();
        }),
    }));
}
