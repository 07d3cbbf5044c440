// The sound helper every screen has: background music, sound effects and the sound button.
//
// Music is a plain base of the screen classes, not a node. It reads the stored switches
// "soundState" and "effectState" once, when the screen is made; the stored value is what carries
// the player's choice from one screen to the next. Music is never stopped: switching the sound
// off turns the volume down and the track runs on silently.
#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class ImageMenuItem;
class KeyValueStore;
class Menu;
class Node;
class Ref;
}  // namespace engine

class Music {
public:
    // Reads the two switches (absent reads as off) and sets the music volume to match.
    Music();
    virtual ~Music();

    // Plays `path` looped as the background track, only while the music is on, so that no
    // track starts while the sound is off.
    void playbackGroundMusic(const std::string& path);
    // Volume 0..1 of the background track.
    void setbackGroundMusicVolume(float volume);
    // Plays an effect (looped when `loop`) and answers its id; while effects are off, plays
    // nothing and answers 0.
    unsigned playEffect(const std::string& path, bool loop = false);
    void stopAllEffect();

    // Adds the sound button at `pos` to `layer` (z-order 2): a one-item menu showing
    // "soundOn.png" or "soundOff.png". A null layer adds nothing.
    void addSoundButton(engine::Vec2 pos, engine::Node* layer);
    void addSoundButton(float x, float y, engine::Node* layer);
    // Shows and enables, or hides and disables, the sound button; nothing without one.
    void showSoundBtn();
    void hideSoundBtn();
    // The button's callback: toggles the sound when `sender` is the sound button.
    void menuSoundCallback(engine::Ref* sender);
    // Switches the music on or off, stores the choice and swaps the button's picture. Does
    // nothing while scene touch is off (an overlay or a scene change owns the screen).
    void toggleSound();

    bool soundOn = false;
    bool effectsOn = false;
    engine::ImageMenuItem* soundItem = nullptr;  // owned by the node tree
    engine::Menu* soundMenu = nullptr;           // owned by the node tree
    engine::KeyValueStore* store = nullptr;
};
