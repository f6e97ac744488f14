#include "gui/thin_line.h"

#include <algorithm>
#include <cstdlib>

namespace gui {
namespace {

bool inside(const Rect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The segment from (x1, y1) to (x2, y2), its last pixel only when `last`.
void segment(int x1, int y1, int x2, int y2, bool last, const Rect& within,
             std::vector<Point>& out) {
    const Rect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    if (box.right <= within.left || box.left >= within.right || box.bottom <= within.top ||
        box.top >= within.bottom)
        return;
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x1 > x2 ? -1 : 1, sy = y1 > y2 ? -1 : 1;
    if (dx == 0 || dy == 0) {  // level or upright: only the stretch inside is walked
        const int n = std::max(dx, dy) + (last ? 1 : 0);
        const bool level = dy == 0;
        const int from = level ? x1 : y1, step = level ? sx : sy;
        const int lo = level ? within.left : within.top,
                  hi = (level ? within.right : within.bottom) - 1;
        const int first = std::max(0, step > 0 ? lo - from : from - hi);
        const int end = std::min(n, (step > 0 ? hi - from : from - lo) + 1);
        for (int i = first; i < end; ++i)
            out.push_back(level ? Point{from + step * i, y1} : Point{x1, from + step * i});
        return;
    }
    // Steps along the longer axis; the error decides when the other one steps too.
    const bool flat = dx >= dy;
    const int major = flat ? dx : dy, minor = flat ? dy : dx;
    int n = major + 1;
    if (!last) --n;
    int d = 2 * minor - major;
    int x = x1, y = y1;
    for (int i = 0; i < n; ++i) {
        if (inside(within, x, y)) out.push_back(Point{x, y});
        if (d < 0) {
            d += 2 * minor;
            if (flat) {
                x += sx;
            } else {
                y += sy;
            }
        } else {
            d += 2 * (minor - major);
            x += sx;
            y += sy;
        }
    }
}

}  // namespace

int thin_pixel(float v) {
    constexpr float limit = 1e6f;  // [px] a line beyond it is off any target
    return int(std::clamp(v, -limit, limit));
}

void thin_polyline(const PointF* points, std::size_t count, const Rect& within,
                   std::vector<Point>& out) {
    if (count == 0 || within.empty()) return;
    auto same = [](const PointF& a, const PointF& b) {
        return thin_pixel(a.x) == thin_pixel(b.x) && thin_pixel(a.y) == thin_pixel(b.y);
    };
    if (count == 1)
        return segment(thin_pixel(points[0].x), thin_pixel(points[0].y), thin_pixel(points[0].x),
                       thin_pixel(points[0].y), true, within, out);
    // The last segment that is more than a point ends the line.
    std::size_t final_segment = count;
    for (std::size_t i = 0; i + 1 < count; ++i)
        if (!same(points[i], points[i + 1])) final_segment = i;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const PointF& a = points[i];
        const PointF& b = points[i + 1];
        const bool last = i == final_segment && !same(b, points[0]);
        segment(thin_pixel(a.x), thin_pixel(a.y), thin_pixel(b.x), thin_pixel(b.y), last, within,
                out);
    }
}

}  // namespace gui
