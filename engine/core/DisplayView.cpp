// Fitting the design area into the window.
#include "engine/core/DisplayView.h"

namespace engine {

// Keeps one scale per axis, recomputed whenever the frame or design size changes, and converts
// between design points and window pixels with it.
DisplayView::DisplayView(std::string name, Size frameSize)
    : name_(std::move(name)), frameSize_(frameSize) {
    updateScale();
}

void DisplayView::setFrameSize(Size pixels) {
    frameSize_ = pixels;
    updateScale();
}

void DisplayView::setDesignResolution(Size design, ResolutionPolicy policy) {
    // A size without positive area keeps the previous design, so neither scale divides by zero.
    if (design.width > 0 && design.height > 0)
        design_ = design;
    policy_ = policy;
    updateScale();
}

void DisplayView::updateScale() {
    scaleX_ = design_.width > 0 ? frameSize_.width / design_.width : 1;
    scaleY_ = design_.height > 0 ? frameSize_.height / design_.height : 1;
}

Vec2 DisplayView::windowToDesign(Vec2 pixel) const {
    // With a 960x640 frame and a 480x320 design both scales are 2, so pixel (200, 40) becomes
    // (100, 300).
    return {pixel.x / scaleX_, (frameSize_.height - pixel.y) / scaleY_};
}

AffineTransform DisplayView::designToWindow() const {
    return {scaleX_, 0, 0, -scaleY_, 0, frameSize_.height};
}

}  // namespace engine
