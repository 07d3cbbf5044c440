// The geometry of software quads: window-to-picture maps, pixel spans, turned outlines, and the
// test that lets a quad turned by a hair be drawn upright.
#include "engine/render/QuadGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine::quad {

namespace {

// Whether every sample t = scale (k + 0.5) + offset, k in [first, end), lies further than
// `margin` from a texel boundary (a whole number): moved by less, it keeps its nearest texel.
bool samplesClearOfBoundaries(double scale, double offset, int first, int end, double margin) {
    for (int k = first; k < end; ++k) {
        double t = scale * (k + 0.5) + offset;
        double f = t - std::floor(t);
        if (std::min(f, 1 - f) <= margin)
            return false;
    }
    return true;
}

}  // namespace

bool windowToPicture(const Point (&p)[3], const Point (&s)[3], Affine& out) {
    double e1x = p[1].x - p[0].x, e1y = p[1].y - p[0].y;
    double e2x = p[2].x - p[0].x, e2y = p[2].y - p[0].y;
    double det = e1x * e2y - e2x * e1y;
    if (std::abs(det) < 1e-9)
        return false;
    double i00 = e2y / det, i01 = -e2x / det, i10 = -e1y / det, i11 = e1x / det;
    double d1x = s[1].x - s[0].x, d1y = s[1].y - s[0].y;
    double d2x = s[2].x - s[0].x, d2y = s[2].y - s[0].y;
    out.a = d1x * i00 + d2x * i10;
    out.c = d1x * i01 + d2x * i11;
    out.b = d1y * i00 + d2y * i10;
    out.d = d1y * i01 + d2y * i11;
    out.tx = s[0].x - (out.a * p[0].x + out.c * p[0].y);
    out.ty = s[0].y - (out.b * p[0].x + out.d * p[0].y);
    return true;
}

void pixelSpan(double lo, double hi, int limit, int& first, int& end) {
    first = std::max(0, static_cast<int>(std::ceil(lo - 0.5)));
    end = std::min(limit, static_cast<int>(std::ceil(hi - 0.5)));
}

bool spanBetweenRows(const Point (&outline)[4], double top, double bottom, double& lo, double& hi) {
    lo = 1e18;
    hi = -1e18;
    auto take = [&](double x) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    };
    for (int k = 0; k < 4; ++k) {
        const Point& a = outline[k];
        const Point& b = outline[(k + 1) % 4];
        if (std::max(a.y, b.y) < top || std::min(a.y, b.y) > bottom)
            continue;
        if (a.y >= top && a.y <= bottom)
            take(a.x);
        if (a.y != b.y)
            for (double y : {top, bottom}) {
                double t = (y - a.y) / (b.y - a.y);
                if (t >= 0 && t <= 1)
                    take(a.x + t * (b.x - a.x));
            }
    }
    return lo <= hi;
}

bool uprightTwin(const DrawVertex* v, const Point (&s)[4], int width, int height,
                 DrawVertex (&twin)[4]) {
    double e1x = v[1].x - v[0].x, e1y = v[1].y - v[0].y;
    double e2x = v[2].x - v[0].x, e2y = v[2].y - v[0].y;
    for (int k = 0; k < 4; ++k)
        twin[k] = v[k];
    if (std::abs(e1x) >= std::abs(e1y) && std::abs(e2y) >= std::abs(e2x)) {
        twin[1].y = v[0].y;
        twin[2].x = v[0].x;
        twin[3].x = v[1].x;
        twin[3].y = v[2].y;
    } else if (std::abs(e1y) >= std::abs(e1x) && std::abs(e2x) >= std::abs(e2y)) {
        twin[1].x = v[0].x;
        twin[2].y = v[0].y;
        twin[3].x = v[2].x;
        twin[3].y = v[1].y;
    } else {
        return false;
    }
    Affine turned, upright;
    const Point p[3] = {{v[0].x, v[0].y}, {v[1].x, v[1].y}, {v[2].x, v[2].y}};
    const Point q[3] = {{twin[0].x, twin[0].y}, {twin[1].x, twin[1].y}, {twin[2].x, twin[2].y}};
    const Point st[3] = {s[0], s[1], s[2]};
    if (!windowToPicture(p, st, turned) || !windowToPicture(q, st, upright))
        return false;
    // The upright map must take each picture axis from one window axis.
    bool xFromX = std::abs(upright.c) < 1e-9, yFromY = std::abs(upright.b) < 1e-9;
    bool xFromY = std::abs(upright.a) < 1e-9, yFromX = std::abs(upright.d) < 1e-9;
    if (!((xFromX && yFromY) || (xFromY && yFromX)))
        return false;
    // Every pixel either path may touch: the boxes of both.
    double lx = 1e18, hx = -1e18, ly = 1e18, hy = -1e18;
    for (int k = 0; k < 4; ++k)
        for (const DrawVertex* c : {&v[k], static_cast<const DrawVertex*>(&twin[k])}) {
            lx = std::min<double>(lx, c->x), hx = std::max<double>(hx, c->x);
            ly = std::min<double>(ly, c->y), hy = std::max<double>(hy, c->y);
        }
    int x0, x1, y0, y1;
    pixelSpan(lx - 1, hx + 1, width, x0, x1);
    pixelSpan(ly - 1, hy + 1, height, y0, y1);
    if (x1 <= x0 || y1 <= y0)
        return true;  // nothing on the canvas either way
    // How far the turned samples stray from the upright ones: the difference of the two maps is
    // affine, so at its largest at a corner of the pixels.
    double strayX = 0, strayY = 0;
    for (double x : {x0 + 0.5, x1 - 0.5})
        for (double y : {y0 + 0.5, y1 - 0.5}) {
            strayX =
                std::max(strayX, std::abs((turned.a - upright.a) * x + (turned.c - upright.c) * y +
                                          turned.tx - upright.tx));
            strayY =
                std::max(strayY, std::abs((turned.b - upright.b) * x + (turned.d - upright.d) * y +
                                          turned.ty - upright.ty));
        }
    // Past the stray, a margin for pixman's 16.16 fixed-point transform.
    constexpr double kFixedPointSlack = 1e-3;
    if (strayX >= 0.5 || strayY >= 0.5)
        return false;
    bool clearX =
        xFromX ? samplesClearOfBoundaries(upright.a, upright.tx, x0, x1, strayX + kFixedPointSlack)
               : samplesClearOfBoundaries(upright.c, upright.tx, y0, y1, strayX + kFixedPointSlack);
    bool clearY =
        yFromY ? samplesClearOfBoundaries(upright.d, upright.ty, y0, y1, strayY + kFixedPointSlack)
               : samplesClearOfBoundaries(upright.b, upright.ty, x0, x1, strayY + kFixedPointSlack);
    return clearX && clearY;
}

}  // namespace engine::quad
