// The start scene: launch start values, then the splash.
#include "frontend/Policy.h"

#include "app/StoredKeys.h"
#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/TextureCache.h"
#include "frontend/Splash.h"

Policy::~Policy() {
    commitLaunchStartValues();
}

bool Policy::init() {
    if (!loadAd::init())
        return false;
    engine::TextureCache::instance().releaseUnused();
    // Done while the scene is being built, so the values are in place before the splash is made.
    writeLaunchStartValues();
    return true;
}

void Policy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    engine::logDiagnostic("policy");
    // Started here and not in init, so the 0.4 s are counted from the end of the transition.
    runAction(engine::Sequence::create(
        {engine::Wait::create(0.4f), engine::CallFunc::create([this] {
             // Removed before the fade starts, so no listener answers input during it.
             engine::Director::instance().eventDispatcher().removeAllEventListeners();
             runScene(Splash::createScene());
         })}));
}
