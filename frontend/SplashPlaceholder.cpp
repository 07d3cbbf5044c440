// The splash stand-in: one centred label picture.
#include "frontend/SplashPlaceholder.h"

#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"

// Shows a single picture centred in the visible area, whatever its size: a visible size of 960 by
// 640 puts it at (480, 320).
bool SplashPlaceholder::init() {
    if (!loadAd::init())
        return false;
    engine::Size visible = engine::Director::instance().visibleSize();
    engine::Sprite* label = engine::Sprite::create("splashPlaceholder.png");
    label->setPosition(visible.width / 2, visible.height / 2);
    addChild(label);
    return true;
}
