// The outlines of the placeholder shapes as signed distances: negative inside, positive outside,
// in pixels, so that edges come out anti-aliased and borders have an exact width.
#pragma once

#include <vector>

#include "tools/content-gen/Recipes.h"

namespace contentgen {

struct Point {
    double x = 0, y = 0;
};

// Distance from the pixel point p (origin top-left, y down) to the edge of `shape` filling a
// width x height picture. Shape::None is outside everywhere; Shape::Frame is a band of
// `lineWidth` pixels along the picture's edge.
class ShapeOutline {
public:
    ShapeOutline(Shape shape, int width, int height, int lineWidth);

    double distance(Point p) const;

private:
    Shape shape_;
    double width_, height_;
    double lineWidth_;
    std::vector<Point> polygon_;  // star, heart and arrows, already fitted to the picture
};

}  // namespace contentgen
