// Level 10's first step: the towel rubs the dust off the ship's mirror. Both dust spots lose one
// step of opacity per move while the towel touches either; the mirror is clean once one of them
// is below GamePlaySceneTravelling::kCleanDustOpacity.
#include <algorithm>

#include "engine/action/Composite.h"
#include "engine/action/Interval.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneTravelling.h"
#include "levels/GamePlaySceneTravellingAssets.h"
#include "toolkit/LevelNodes.h"
#include "levels/frame/LevelTweaks.h"

using levelNodes::call;
using levelNodes::playClip;
using levelNodes::setShown;

namespace {

using namespace level10;

// Runs the towel from the tap that picks it up to the moment the next step is armed.
// tapTowelButton sets busy, rubMirror then moves the towel and thins the dust, and the hold ends
// either in mirrorCleaned, which arms the parts button, or in releaseTowel, which arms the towel
// again. Both endings clear the flags first and arm a button only once the towel is home.
constexpr engine::Vec2 kHintAtMirror{530.05f, 537.39f};
constexpr int kTowelFrame = 140;

// The clamp matters because the result is cast to an unsigned byte: a spot at 0 would otherwise
// wrap to 255 and turn fully opaque.
void fadeByOne(engine::Node* spot) {
    if (spot)
        spot->setOpacity(static_cast<std::uint8_t>(std::max(0, spot->opacity() - 1)));
}

}  // namespace

bool GamePlaySceneTravelling::tapTowelButton(engine::Vec2 p) {
    // busy refuses a second pick-up while the towel is held, and towelEnabled refuses one while it
    // is gliding home.
    if (!towelEnabled || busy || !levelNodes::boxContains(stepButtons[0], p))
        return false;
    busy = true;
    levelTweaks::pauseAt(sceneTimeline, kTowelFrame);
    playEffect(kSelection);
    setShown(stepItems[0], false);
    setShown(towel, true);
    return true;
}

// One spot under the limit is enough. A missing spot is skipped and never counts as clean.
bool GamePlaySceneTravelling::dustBelow(int opacity) const {
    for (engine::Node* spot : dust)
        if (spot && spot->opacity() < opacity)
            return true;
    return false;
}

void GamePlaySceneTravelling::rubMirror(engine::Vec2 p) {
    if (towel)
        towel->setPosition(p);
    // The hand is set to the mirror on each move and sent away again further down if the towel
    // touches dust, so it shows only while the player is off the mark.
    pointHintHandAt(kHintAtMirror);
    if (!levelNodes::boxesIntersect(towel, dust[0]) &&
        !levelNodes::boxesIntersect(towel, dust[1])) {
        rubSoundStarted = false;
        stopAllEffect();
        return;
    }
    setShown(towelWet, true);
    // The rubbing sound loops, so the flag lets it start once per contact instead of once per
    // move.
    if (!rubSoundStarted) {
        rubSoundStarted = true;
        playEffect("ship-cleaning/sponge-working.mp3", true);
    }
    pointHintHandAt(kHintAway);
    fadeByOne(dust[0]);
    fadeByOne(dust[1]);
    // The comparison is strict: a spot starting at 255 would need 176 moves to reach 79 and finish
    // the step.
    if (dustBelow(kCleanDustOpacity))
        mirrorCleaned();
}

void GamePlaySceneTravelling::mirrorCleaned() {
    setShown(towelWet, false);
    rubSoundStarted = false;
    stopAllEffect();
    restartExplosion();
    towelEnabled = false;
    busy = false;
    levelNodes::runSequence(towel, {
                                       engine::MoveTo::create(0.5f, kTowelHome),
                                       call([this] {
                                           setShown(towel, false);
                                           setShown(stepItems[0], true);
                                           playClip(sceneTimeline, "btnBlinks1", true);
                                           partsEnabled = true;
                                           playEffect(kUselessNut);
                                       }),
                                   });
}

// The dust keeps the opacity it has reached, so the next rub carries on from there.
void GamePlaySceneTravelling::releaseTowel() {
    rubSoundStarted = false;
    stopAllEffect();
    setShown(towelWet, false);
    towelEnabled = false;
    busy = false;
    pointHintHandAt(kHintAway);
    levelNodes::runSequence(towel, {
                                       engine::MoveTo::create(0.5f, kTowelHome),
                                       call([this] {
                                           setShown(towel, false);
                                           setShown(stepItems[0], true);
                                           playClip(sceneTimeline, "btnBlinks0", true);
                                           towelEnabled = true;
                                       }),
                                   });
}
