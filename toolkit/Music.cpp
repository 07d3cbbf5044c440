// Music, effects and the sound button over the engine's audio engine.
#include "toolkit/Music.h"

#include "app/StoredKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/WeakRef.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Menu.h"

namespace {

// Ties a screen's sound to switches kept in the key-value store: the constructor reads them once,
// and playback, effects and the button's picture then follow the copies in soundOn and effectsOn.
// Muting works through the volume, not by stopping the track. A press travels from the menu item's
// callback through menuSoundCallback to toggleSound, which changes the copy, the store, the volume
// and the picture together.
const char* soundPicture(bool on) {
    return on ? "soundOn.png" : "soundOff.png";
}

}  // namespace

Music::Music() {
    store = &engine::KeyValueStore::instance();
    soundOn = store->boolForKey(storedKey::soundState, false);
    effectsOn = store->boolForKey(storedKey::effectState, false);
    setbackGroundMusicVolume(soundOn ? 1.0f : 0.0f);
}

Music::~Music() = default;

void Music::playbackGroundMusic(const std::string& path) {
    if (soundOn)
        engine::AudioEngine::instance().playBackgroundMusic(path, true);
}

void Music::setbackGroundMusicVolume(float volume) {
    engine::AudioEngine::instance().setBackgroundMusicVolume(volume);
}

unsigned Music::playEffect(const std::string& path, bool loop) {
    if (!effectsOn)
        return 0;
    return engine::AudioEngine::instance().playEffect(path, loop, 1.0f, 0.0f, 1.0f);
}

void Music::stopAllEffect() {
    engine::AudioEngine::instance().stopAllEffects();
}

void Music::addSoundButton(engine::Vec2 pos, engine::Node* layer) {
    if (!layer)
        return;
    // The button may outlive this screen's Music part only if it sits on another screen's
    // layer; a weak reference to the screen keeps such a late press harmless.
    engine::WeakRef<engine::Ref> owner(dynamic_cast<engine::Ref*>(this));
    // A screen that is not a Ref gives an empty reference from the start. Remembering that here
    // keeps its button working, while a reference that was set and has since emptied drops the
    // press.
    bool owned = owner.get() != nullptr;
    const char* picture = soundPicture(soundOn);
    soundItem =
        engine::ImageMenuItem::create(picture, picture, [this, owner, owned](engine::Ref* sender) {
            if (owned && !owner.get())
                return;
            menuSoundCallback(sender);
        });
    soundItem->setPosition(pos);
    soundMenu = engine::Menu::create({soundItem});
    soundMenu->setPosition(0, 0);
    layer->addChild(soundMenu, 2);
}

void Music::addSoundButton(float x, float y, engine::Node* layer) {
    addSoundButton(engine::Vec2{x, y}, layer);
}

void Music::showSoundBtn() {
    if (!soundMenu)
        return;
    soundMenu->setVisible(true);
    soundMenu->setEnabled(true);
}

void Music::hideSoundBtn() {
    if (!soundMenu)
        return;
    soundMenu->setVisible(false);
    soundMenu->setEnabled(false);
}

void Music::menuSoundCallback(engine::Ref* sender) {
    // soundItem is null until a button is added, so without the first test a null sender would
    // match it and toggle the sound.
    if (sender && sender == soundItem)
        toggleSound();
}

void Music::toggleSound() {
    // Read at each call, unlike the two sound switches; an absent value counts as touch being on.
    if (!store->boolForKey(storedKey::touchState, true))
        return;
    soundOn = !soundOn;
    store->setBool(storedKey::soundState, soundOn);
    setbackGroundMusicVolume(soundOn ? 1.0f : 0.0f);
    // Without a button the choice is still stored and heard.
    if (soundItem) {
        soundItem->setNormalImage(soundPicture(soundOn));
        soundItem->setSelectedImage(soundPicture(soundOn));
    }
}
