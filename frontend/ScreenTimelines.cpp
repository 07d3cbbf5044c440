// Timelines of the front-end screens' scene files.
#include "frontend/ScreenTimelines.h"

#include "engine/studio/SceneFile.h"

namespace frontend {

// Wraps timeline and coordinate calls so that callers can pass on a node or timeline that was not
// found. A null from runTimelineOn can go straight into playClip, which then does nothing.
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

// A null node stands for world space on either side.
engine::Vec2 convertBetween(engine::Node* from, engine::Vec2 nodePoint, engine::Node* to) {
    engine::Vec2 world = from ? from->convertToWorldSpace(nodePoint) : nodePoint;
    return to ? to->convertToNodeSpace(world) : world;
}

}  // namespace frontend
