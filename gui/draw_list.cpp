#include "gui/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gui {
namespace {

// More rectangles than this are drawn as their common bounds.
constexpr std::size_t damage_rect_limit = 24;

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

// A line one pixel wide, not anti-aliased: drawn as lines, not as geometry.
bool thin(const DrawCommand& c) {
    return c.width <= 1.0f && !c.antialias;
}

// A thin line's segment that is neither level nor upright: SDL draws it from the ends
// it has after clipping, so a rectangle that cuts it would draw other pixels than the
// whole segment has.
bool slanted(const PointF& a, const PointF& b) {
    return a.x != b.x && a.y != b.y;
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
    if (width < 0) {  // a thin line: the pixels its ends round or truncate to
        auto lo = [](float v) {
            return int(std::max(-1e6f, std::min(std::floor(v - 0.5f), std::trunc(v))));
        };
        auto hi = [](float v) {
            return int(std::min(1e6f, std::max(std::floor(v + 0.5f), std::trunc(v)))) + 1;
        };
        return {lo(left), lo(top), hi(right), hi(bottom)};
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
        if (a) add_damage(rects, rect_intersection(a->bounds, target));
        if (b) add_damage(rects, rect_intersection(b->bounds, target));
    }
    // Slanted thin segments are never cut: a rectangle that cuts one takes it in whole.
    for (bool grown = true; grown;) {
        grown = false;
        for (const DrawCommand& c : now.commands) {
            if (c.kind != DrawCommand::Kind::polyline || !thin(c)) continue;
            // A line inside a rectangle or beside all of them cuts none.
            bool cut = false;
            for (const Rect& r : rects)
                cut = cut || (overlap(r, c.bounds) && rect_intersection(r, c.bounds) != c.bounds);
            if (!cut) continue;
            const PointF* p = now.points.data() + c.data_begin;
            for (std::uint32_t i = 0; i + 1 < c.data_count; ++i) {
                if (!slanted(p[i], p[i + 1])) continue;
                const Rect seg = rect_intersection(points_bounds(p + i, 2, -1.0f), c.bounds);
                for (const Rect& r : rects) {
                    if (!overlap(r, seg) || rect_intersection(r, seg) == seg) continue;
                    add_damage(rects, seg);
                    grown = true;
                    break;
                }
            }
        }
    }
    if (rects.size() > damage_rect_limit) {
        Rect all;
        for (const Rect& r : rects) all = rect_union(all, r);
        rects.assign(1, all);
    }
    return rects;
}

}  // namespace gui
