#pragma once
// A line one pixel wide, not anti-aliased, as the pixels it sets. Its pixels do not depend on
// the rectangle they are wanted in: a picture drawn again in pieces gets the line's own
// pixels in each piece (a renderer's line clipped to a rectangle starts at the clipped ends,
// on other pixels).
#include <cstddef>
#include <vector>

#include "gui/types.h"

namespace gui {

// [px] the pixel coordinate a thin line's point sets: truncated, held within a million.
int thin_pixel(float v);

// Appends to `out` the pixels of the polyline through `points` that lie in `within`, as SDL's
// software renderer sets them: each point's coordinates truncated, each segment by Bresenham
// without its last pixel, segments of one point left out; the last pixel of the last segment
// too unless the line closes on its first point. Each pixel appears as often as the line
// blends it.
void thin_polyline(const PointF* points, std::size_t count, const Rect& within,
                   std::vector<Point>& out);

}  // namespace gui
