// The geometry of drawing a quad in software: the affine map from window pixels to picture
// pixels, which pixel centres a span takes, the rows a turned quad covers, and when a quad turned
// by a hair samples exactly as its upright twin does. Pure functions, no drawing.
#pragma once

#include "engine/scene/DrawList.h"

namespace engine::quad {

struct Point {
    double x = 0, y = 0;
};

// Window pixels to picture pixels: sx = a x + c y + tx, sy = b x + d y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// The affine map taking the window points `p` onto the picture points `s`; false when the
// window triangle has no area.
bool windowToPicture(const Point (&p)[3], const Point (&s)[3], Affine& out);

inline bool near(double a, double b, double within = 1e-3) {
    return (a > b ? a - b : b - a) < within;
}

// The pixels whose centres fall inside [lo, hi): [first, end), within [0, limit).
void pixelSpan(double lo, double hi, int limit, int& first, int& end);

// The least and greatest x of the convex `outline` between the heights `top` and `bottom`;
// false when it does not reach between them.
bool spanBetweenRows(const Point (&outline)[4], double top, double bottom, double& lo, double& hi);

// A quad (corners bottom-left, bottom-right, top-left, top-right; picture points `s` in pixels)
// turned so little that nearest sampling takes the same texel for every pixel of a `width` x
// `height` canvas as the upright quad of its box does: that upright twin (same picture
// corners), to draw on the upright path. Both paths take a pixel exactly where its sample falls
// inside the picture's part, so the same texel everywhere is the same picture. False when some
// pixel would sample differently.
bool uprightTwin(const DrawVertex* v, const Point (&s)[4], int width, int height,
                 DrawVertex (&twin)[4]);

}  // namespace engine::quad
