// The display view: the window's pixel size and how the design area is fitted into it.
#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace engine {

enum class ResolutionPolicy {
    // Each axis is stretched on its own so the whole design area fills the window.
    ExactFit,
};

class DisplayView {
public:
    explicit DisplayView(std::string name, Size frameSize = {960, 640});

    const std::string& name() const { return name_; }
    // The window (or offscreen surface) in pixels.
    Size frameSize() const { return frameSize_; }
    void setFrameSize(Size pixels);

    void setDesignResolution(Size design, ResolutionPolicy policy);
    Size designResolution() const { return design_; }
    ResolutionPolicy policy() const { return policy_; }

    // Pixels per design point on each axis.
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }

    // The part of the design area that is on screen; with exact fit, all of it.
    Size visibleSize() const { return design_; }
    Vec2 visibleOrigin() const { return {0, 0}; }

    // Window pixels (origin top left, y down) to design points (origin bottom left, y up).
    Vec2 windowToDesign(Vec2 pixel) const;
    // The transform from design points to window pixels, used as the root of drawing.
    AffineTransform designToWindow() const;

private:
    void updateScale();

    std::string name_;
    Size frameSize_;
    Size design_{960, 640};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    float scaleX_ = 1, scaleY_ = 1;
};

}  // namespace engine
