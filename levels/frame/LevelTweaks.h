// Small node and timeline tweaks that the steps of levels 4, 5, 8, 9 and 10 share: holding a
// timeline on a frame, and stepping a node's opacity while it is rubbed or drawn.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/scene/Node.h"
#include "engine/studio/Timeline.h"

namespace levelTweaks {

// Pauses `timeline` on `frame`; a scene without the timeline is left as it is.
inline void pauseAt(engine::Timeline* timeline, int frame) {
    if (timeline)
        timeline->gotoFrameAndPause(frame);
}

// Changes a node's opacity by `delta`, kept within 0..255; a missing node is skipped.
inline void nudgeOpacity(engine::Node* node, int delta) {
    if (node)
        node->setOpacity(static_cast<std::uint8_t>(std::clamp(node->opacity() + delta, 0, 255)));
}

}  // namespace levelTweaks
