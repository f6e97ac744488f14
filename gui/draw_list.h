#pragma once
// What a frame drew, as a list of drawing calls with the pixels each may touch. A device
// that keeps its picture between frames compares a frame's list with the last one and
// draws again only where they differ: a control, a scale or a picture that did not change
// costs nothing but its entry.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/font.h"
#include "gui/types.h"

namespace gui {

class Picture;
class RollingPicture;

struct DrawCommand {
    enum class Kind : std::uint8_t {
        clear,
        clear_rect,
        fill_rect,
        gradient,
        polygon,
        polyline,
        picture,
        rolling,
        text
    };
    Kind kind = Kind::clear;
    Rect bounds;    // the pixels it may touch: inside its clip and the target
    Rect laid_out;  // a text's lines as laid out, before any clip (kept for the next frame)
    bool has_clip = false;
    Rect clip;
    Rect r;
    Colour colours[4] = {};
    float width = 0;
    bool antialias = false;
    std::uint32_t format = 0;
    int x = 0, y = 0;
    // What is drawn: only its identity takes part in a comparison.
    const Font* font = nullptr;
    const Picture* picture = nullptr;
    const RollingPicture* rolling = nullptr;
    std::uint64_t object_id = 0;
    std::uint64_t generation = 0;
    std::uint64_t rows = 0;
    // Points (polygon, polyline) or the text's bytes in the list's shared stores.
    std::uint32_t data_begin = 0;
    std::uint32_t data_count = 0;
};

struct DrawList {
    std::vector<DrawCommand> commands;
    std::vector<PointF> points;
    std::string text;
};

void draw_list_clear(DrawList& list);

// True when command `a` of list `la` draws what `b` of `lb` draws, at the same place.
bool same_drawing(const DrawList& la, const DrawCommand& a, const DrawList& lb,
                  const DrawCommand& b);

// Disjoint rectangles covering every pixel whose drawing differs between `before` and
// `now` (every pixel of `target` when `whole`), within `target`.
std::vector<Rect> draw_list_damage(const DrawList& before, const DrawList& now, const Rect& target,
                                   bool whole);

// [px] the pixels a line of `width` through the points, or a polygon on them, may touch; a
// negative width: a thin line (one pixel, not anti-aliased).
Rect points_bounds(const PointF* points, std::size_t count, float width);

// The smallest rectangle holding both (an empty one adds nothing).
Rect rect_union(const Rect& a, const Rect& b);
Rect rect_intersection(const Rect& a, const Rect& b);

}  // namespace gui
