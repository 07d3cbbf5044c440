// Signed distances of boxes, ellipses and fitted polygons (star, heart, arrows).
#include "tools/content-gen/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace contentgen {

namespace {

// Shapes keep one pixel free at the picture's edge so their anti-aliased rim is not cut off.
constexpr double kMargin = 1.0;

double boxDistance(Point p, double halfW, double halfH, double radius) {
    double qx = std::abs(p.x) - halfW + radius;
    double qy = std::abs(p.y) - halfH + radius;
    double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// Close to the true distance near the edge, which is all the anti-aliasing and border need.
double ellipseDistance(Point p, double rx, double ry) {
    double k0 = std::hypot(p.x / rx, p.y / ry);
    double k1 = std::hypot(p.x / (rx * rx), p.y / (ry * ry));
    if (k1 == 0)
        return -std::min(rx, ry);
    return k0 * (k0 - 1.0) / k1;
}

double polygonDistance(Point p, const std::vector<Point>& v) {
    double best = std::numeric_limits<double>::max();
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        double ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        double wx = p.x - v[i].x, wy = p.y - v[i].y;
        double t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        double bx = wx - ex * t, by = wy - ey * t;
        best = std::min(best, bx * bx + by * by);
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            inside = !inside;
    }
    return inside ? -std::sqrt(best) : std::sqrt(best);
}

std::vector<Point> starPoints() {
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        double radius = i % 2 == 0 ? 1.0 : 0.45;
        points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return points;
}

std::vector<Point> heartPoints() {
    std::vector<Point> points;
    constexpr int kSteps = 96;
    for (int i = 0; i < kSteps; ++i) {
        double t = 2 * std::numbers::pi * i / kSteps;
        double s = std::sin(t);
        points.push_back({16 * s * s * s, -(13 * std::cos(t) - 5 * std::cos(2 * t) -
                                            2 * std::cos(3 * t) - std::cos(4 * t))});
    }
    return points;
}

// Pointing right; the other directions turn it.
std::vector<Point> arrowPoints(Shape shape) {
    std::vector<Point> points{{0, -0.2},   {0.55, -0.2}, {0.55, -0.5}, {1, 0},
                              {0.55, 0.5}, {0.55, 0.2},  {0, 0.2}};
    for (Point& p : points) {
        Point q = p;
        if (shape == Shape::ArrowLeft)
            q = {-p.x, p.y};
        if (shape == Shape::ArrowUp)
            q = {p.y, -p.x};
        if (shape == Shape::ArrowDown)
            q = {p.y, p.x};
        p = q;
    }
    return points;
}

// Stretches the polygon so that its bounding box fills the picture, less the margin.
void fit(std::vector<Point>& points, double width, double height) {
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Point& p : points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    double sx = (width - 2 * kMargin) / (maxX - minX);
    double sy = (height - 2 * kMargin) / (maxY - minY);
    for (Point& p : points) {
        p.x = kMargin + (p.x - minX) * sx;
        p.y = kMargin + (p.y - minY) * sy;
    }
}

}  // namespace

ShapeOutline::ShapeOutline(Shape shape, int width, int height, int lineWidth)
    : shape_(shape), width_(width), height_(height), lineWidth_(lineWidth) {
    switch (shape) {
        case Shape::Star:
            polygon_ = starPoints();
            break;
        case Shape::Heart:
            polygon_ = heartPoints();
            break;
        case Shape::ArrowLeft:
        case Shape::ArrowRight:
        case Shape::ArrowUp:
        case Shape::ArrowDown:
            polygon_ = arrowPoints(shape);
            break;
        default:
            break;
    }
    if (!polygon_.empty())
        fit(polygon_, width_, height_);
}

double ShapeOutline::distance(Point p) const {
    Point centred{p.x - width_ / 2, p.y - height_ / 2};
    double halfW = width_ / 2 - kMargin, halfH = height_ / 2 - kMargin;
    switch (shape_) {
        case Shape::Rect:
            // Square edges need no anti-aliased rim: a rectangle fills its picture, as a
            // background or a mask must.
            return boxDistance(centred, width_ / 2, height_ / 2, 0);
        case Shape::RoundRect:
            return boxDistance(centred, halfW, halfH, std::min(halfW, halfH) * 0.45);
        case Shape::Circle: {
            double radius = std::min(halfW, halfH);
            return std::hypot(centred.x, centred.y) - radius;
        }
        case Shape::Ellipse:
            return ellipseDistance(centred, halfW, halfH);
        case Shape::Frame: {
            // The band runs right up to the picture's edge: a frame is laid over a whole screen.
            double outer = boxDistance(centred, width_ / 2, height_ / 2, 0);
            double inner =
                boxDistance(centred, width_ / 2 - lineWidth_, height_ / 2 - lineWidth_, 0);
            return std::max(outer, -inner);
        }
        case Shape::None:
            return std::numeric_limits<double>::max();
        default:
            return polygonDistance(p, polygon_);
    }
}

}  // namespace contentgen
