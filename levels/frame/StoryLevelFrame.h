// The frame values that levels 8, 9 and 10 have in common, so that each level's own
// frameValues() lists only what is its own.
#pragma once

#include "levels/frame/LevelFrame.h"

namespace storyFrame {

// Level `level`'s frame on `sceneFile`, leading on to `nextLevel` (0 for none): the
// "next_btn.png" next button, the stage above the frame's buttons, the bobbing hint hand
// and the sparkle moved after the level's own steps.
inline LevelFrameConfig hintedLevel(int level, int nextLevel, const char* sceneFile) {
    LevelFrameConfig values;
    values.levelNumber = level;
    values.nextLevel = nextLevel;
    values.sceneFile = sceneFile;
    values.homePicture = "home.png";
    values.nextPicture = "next_btn.png";
    values.sceneRootZ = 1;
    values.hintHand = true;
    values.sparkleLast = true;
    return values;
}

}  // namespace storyFrame
