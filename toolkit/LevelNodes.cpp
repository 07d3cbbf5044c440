// Null-safe node, timeline and particle helpers of the level scenes.
#include "toolkit/LevelNodes.h"

#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"

namespace levelNodes {

// Wraps engine calls on nodes, timelines and particles so that a null pointer turns into no
// action, a null or a false instead of a crash. Results can thus be passed from one helper to the
// next unchecked, such as a null timeline from here into playClip(). The helpers keep no state and
// hold on to none of the objects they return.
engine::Timeline* runTimelineOn(engine::Node* node, const std::string& file) {
    if (!node)
        return nullptr;
    engine::Timeline* timeline = engine::SceneFile::createTimeline(file);
    node->runAction(timeline);
    return timeline;
}

void playClip(engine::Timeline* timeline, const std::string& clip, bool loop) {
    if (timeline)
        timeline->play(clip, loop);
}

void setShown(engine::Node* node, bool shown) {
    if (node)
        node->setVisible(shown);
}

void restartParticles(engine::ParticleSystem* system) {
    if (system)
        system->resetSystem();
}

engine::ParticleSystem* findParticles(engine::Node* root, std::string_view path) {
    return engine::findChildAs<engine::ParticleSystem>(root, path);
}

bool boxContains(engine::Node* node, engine::Vec2 point) {
    return node && rectContains(node->boundingBox(), point);
}

bool rectContains(const engine::Rect& box, engine::Vec2 point) {
    return box.size.width > 0 && box.size.height > 0 && box.containsPoint(point);
}

// The boxes are compared without conversion, so the answer means something only when both parents
// share the same space.
bool boxesIntersect(engine::Node* a, engine::Node* b) {
    return a && b && a->boundingBox().intersectsRect(b->boundingBox());
}

// A null layer counts as not leaving, so a caller's guard lets it go on.
bool isLeavingScene(engine::Node* layer) {
    return layer && engine::Director::instance().targetScene() != layer->scene();
}

engine::FiniteTimeAction* wait(float seconds) {
    return engine::Wait::create(seconds);
}

engine::FiniteTimeAction* call(std::function<void()> fn) {
    return engine::CallFunc::create(std::move(fn));
}

engine::Action* runSequence(engine::Node* node,
                            std::initializer_list<engine::FiniteTimeAction*> steps) {
    if (!node)
        return nullptr;
    // The sequence is created only once there is a node to run it.
    return node->runAction(engine::Sequence::create(steps));
}

}  // namespace levelNodes
