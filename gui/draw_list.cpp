#include "gui/draw_list.h"

#include <algorithm>
#include <cstring>

namespace gui {
namespace {

// More disjoint rectangles than this are drawn as their common bounds.
constexpr std::size_t damage_rect_limit = 24;

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Adds the part of `r` no rectangle of `rects` holds yet, as up to four pieces per
// rectangle it overlaps, so the rectangles stay disjoint.
void add_damage(std::vector<Rect>& rects, const Rect& r) {
    if (r.empty()) return;
    Rect pieces[64];
    int count = 1;
    pieces[0] = r;
    for (const Rect& e : rects) {
        Rect next[64];
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const Rect& p = pieces[i];
            if (!overlap(p, e)) {
                if (n < 64) next[n++] = p;
                continue;
            }
            const Rect middle = rect_intersection(p, e);
            const Rect parts[4] = {{p.left, p.top, p.right, middle.top},
                                   {p.left, middle.bottom, p.right, p.bottom},
                                   {p.left, middle.top, middle.left, middle.bottom},
                                   {middle.right, middle.top, p.right, middle.bottom}};
            for (const Rect& part : parts)
                if (!part.empty() && n < 64) next[n++] = part;
        }
        if (n == 64) {  // too fine to follow: the whole rectangle and what it overlaps
            Rect all = r;
            for (const Rect& o : rects) all = rect_union(all, o);
            rects.assign(1, all);
            return;
        }
        std::copy(next, next + n, pieces);
        count = n;
        if (count == 0) return;
    }
    rects.insert(rects.end(), pieces, pieces + count);
}

}  // namespace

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
    if (rects.size() > damage_rect_limit) {
        Rect all;
        for (const Rect& r : rects) all = rect_union(all, r);
        rects.assign(1, all);
    }
    return rects;
}

}  // namespace gui
