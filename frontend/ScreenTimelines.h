// Small helpers the title screen, the level map and the level-complete popup share for the
// timelines of their scene files, so that a child missing from the content costs one content
// error and no crash.
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/studio/Timeline.h"

namespace frontend {

// Runs a new timeline of the scene file `file` on `node` and answers it; without a node nothing
// runs and the answer is null (the node tree owns a running timeline, and a timeline that
// runs nowhere would be gone with the autorelease pool).
engine::Timeline* runTimelineOn(engine::Node* node, const std::string& file);

// Plays the clip `clip` of `timeline`, once or looped; nothing for a null timeline.
void playClip(engine::Timeline* timeline, const std::string& clip, bool loop);

// The point `nodePoint` of `from`'s space in `to`'s space (through the world).
engine::Vec2 convertBetween(engine::Node* from, engine::Vec2 nodePoint, engine::Node* to);

}  // namespace frontend
