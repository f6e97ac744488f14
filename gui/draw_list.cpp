#include "gui/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/thin_line.h"

namespace gui {
namespace {

// More rectangles than this are drawn as their common bounds.
constexpr std::size_t damage_rect_limit = 48;

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Adds `r`, merged with every rectangle it overlaps until none do.
void add_damage(std::vector<Rect>& rects, Rect r) {
    if (r.empty()) return;
    for (std::size_t i = 0; i < rects.size();) {
        if (overlap(rects[i], r)) {
            r = rect_union(r, rects[i]);
            rects[i] = rects.back();
            rects.pop_back();
            i = 0;
        } else {
            ++i;
        }
    }
    rects.push_back(r);
}

// A line one pixel wide, not anti-aliased: set as pixels that no clip moves.
bool thin(const DrawCommand& c) {
    return c.width <= 1.0f && !c.antialias;
}

// [points] a long thin line whose columns come in order (a spectrum's trace) is compared in
// strips of this many segments: where it moved, only the strips' own heights are drawn again.
constexpr std::uint32_t strip_segments = 64;

// The column a thin line's point sets.
int column(const PointF& p) {
    return thin_pixel(p.x);
}

// Two listings of one thin line whose points differ in height only, each point a column
// beyond the one before, all rightwards or all leftwards: strips of it can be drawn again
// apart.
bool strips_apart(const DrawList& la, const DrawCommand& a, const DrawList& lb,
                  const DrawCommand& b) {
    if (a.kind != DrawCommand::Kind::polyline || b.kind != a.kind || !thin(a) || !thin(b) ||
        a.data_count != b.data_count || a.data_count < 2 * strip_segments)
        return false;
    const PointF* pa = la.points.data() + a.data_begin;
    const PointF* pb = lb.points.data() + b.data_begin;
    const bool rightwards = column(pa[1]) > column(pa[0]);
    for (std::uint32_t i = 0; i < a.data_count; ++i) {
        if (pa[i].x != pb[i].x) return false;
        if (i == 0) continue;
        const int step = column(pa[i]) - column(pa[i - 1]);
        if (rightwards ? step <= 0 : step >= 0) return false;
    }
    return true;
}

// The pixels a strip of a thin line may set: the columns from its first point's on to the
// next strip's first point's (not that one), as high as the segments that reach into them
// (the one before the strip, the strip's own).
Rect strip_bounds(const PointF* p, std::uint32_t count, std::uint32_t first, std::uint32_t end,
                  const Rect& whole) {
    const std::uint32_t from = first > 0 ? first - 1 : 0;
    const std::uint32_t to = std::min(end, count - 1);  // inclusive
    Rect r = points_bounds(p + from, to - from + 1, -1.0f);
    if (column(p[1]) > column(p[0])) {
        if (first > 0) r.left = column(p[first]);
        if (end < count) r.right = column(p[end]);
    } else {
        if (first > 0) r.right = column(p[first]) + 1;
        if (end < count) r.left = column(p[end]) + 1;
    }
    return rect_intersection(r, whole);
}

}  // namespace

Rect points_bounds(const PointF* points, std::size_t count, float width) {
    float left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    if (width < 0) {  // a thin line: the pixels its points truncate to
        return {thin_pixel(left), thin_pixel(top), thin_pixel(right) + 1, thin_pixel(bottom) + 1};
    }
    // Half the width, the anti-aliased fringe, the half pixel the geometry is moved by and
    // a pixel for rounding.
    const float pad = width * 0.5f + 2.0f;
    auto lo = [](float v) { return int(std::max(-1e6f, std::floor(v))); };
    auto hi = [](float v) { return int(std::min(1e6f, std::ceil(v))) + 1; };
    return {lo(left - pad), lo(top - pad), hi(right + pad), hi(bottom + pad)};
}

void draw_list_clear(DrawList& list) {
    list.commands.clear();
    list.points.clear();
    list.text.clear();
}

Rect rect_union(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

Rect rect_intersection(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool same_drawing(const DrawList& la, const DrawCommand& a, const DrawList& lb,
                  const DrawCommand& b) {
    if (a.kind != b.kind || a.bounds != b.bounds || a.has_clip != b.has_clip ||
        (a.has_clip && a.clip != b.clip) || a.r != b.r || a.width != b.width ||
        a.antialias != b.antialias || a.format != b.format || a.x != b.x || a.y != b.y ||
        a.object_id != b.object_id || a.generation != b.generation || a.rows != b.rows ||
        a.data_count != b.data_count)
        return false;
    if (!std::equal(a.colours, a.colours + 4, b.colours)) return false;
    if (a.data_count == 0) return true;
    if (a.kind == DrawCommand::Kind::text)
        return std::memcmp(la.text.data() + a.data_begin, lb.text.data() + b.data_begin,
                           a.data_count) == 0;
    return std::memcmp(la.points.data() + a.data_begin, lb.points.data() + b.data_begin,
                       a.data_count * sizeof(PointF)) == 0;
}

std::vector<Rect> draw_list_damage(const DrawList& before, const DrawList& now, const Rect& target,
                                   bool whole) {
    std::vector<Rect> rects;
    if (whole) {
        if (!target.empty()) rects.push_back(target);
        return rects;
    }
    const std::size_t n = std::max(before.commands.size(), now.commands.size());
    for (std::size_t i = 0; i < n; ++i) {
        const DrawCommand* a = i < before.commands.size() ? &before.commands[i] : nullptr;
        const DrawCommand* b = i < now.commands.size() ? &now.commands[i] : nullptr;
        if (a && b && same_drawing(before, *a, now, *b)) continue;
        if (a && b && strips_apart(before, *a, now, *b)) {
            const PointF* pa = before.points.data() + a->data_begin;
            const PointF* pb = now.points.data() + b->data_begin;
            const std::uint32_t count = a->data_count;
            for (std::uint32_t first = 0, end = 0; first + 1 < count; first = end) {
                // The last strip takes what is left, down to a lone last point.
                end = first + strip_segments + 1 < count ? first + strip_segments : count;
                const std::uint32_t from = first > 0 ? first - 1 : 0;
                const std::uint32_t to = std::min(end, count - 1);
                if (std::memcmp(pa + from, pb + from, (to - from + 1) * sizeof(PointF)) == 0)
                    continue;
                add_damage(rects, rect_intersection(
                                      rect_union(strip_bounds(pa, count, first, end, a->bounds),
                                                 strip_bounds(pb, count, first, end, b->bounds)),
                                      target));
            }
            continue;
        }
        if (a) add_damage(rects, rect_intersection(a->bounds, target));
        if (b) add_damage(rects, rect_intersection(b->bounds, target));
    }
    if (rects.size() > damage_rect_limit) {
        Rect all;
        for (const Rect& r : rects) all = rect_union(all, r);
        rects.assign(1, all);
    }
    return rects;
}

}  // namespace gui
