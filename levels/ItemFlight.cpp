// A picked picture's flight from its panel cell to its place on the stage (levels 2 and 3).
#include "levels/ItemFlight.h"

#include <utility>

#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/scene/Sprite.h"
#include "toolkit/LevelNodes.h"

namespace itemFlight {

namespace {

// Both ends are taken into the layer's own space, where the flying picture lives: the layer may
// be squeezed for the banner, and then world and layer points differ.
engine::Vec2 layerPointOf(engine::Node* layer, engine::Node* node) {
    engine::Node* parent = node->parent();
    engine::Vec2 world = parent ? parent->convertToWorldSpace(node->position()) : node->position();
    return layer->convertToNodeSpace(world);
}

}  // namespace

void flyPicture(engine::Node* layer, const std::string& picture, engine::Node* from,
                engine::Node* to, float endScale, std::function<void()> landed) {
    if (!layer || !from || !to)
        return;
    engine::Vec2 start = layerPointOf(layer, from);
    engine::Vec2 end = layerPointOf(layer, to);
    engine::Sprite* flyer = engine::Sprite::create(picture);
    flyer->setPosition(start);
    flyer->setScale(0.52f);
    layer->addChild(flyer, 5);
    flyer->runAction(engine::Sequence::create({
        engine::EaseCubicInOut::create(engine::Spawn::create({
            engine::MoveTo::create(0.7f, end),
            engine::ScaleTo::create(2.0f, endScale),
        })),
        levelNodes::call([flyer, landed = std::move(landed)] {
            landed();
            flyer->removeFromParent();
        }),
    }));
}

}  // namespace itemFlight
