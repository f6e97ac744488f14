// The drawing calls of an SdlDevice: drawn at once, or, on a retained device, listed and
// drawn at flush() only where they differ from the last frame's.
#include <algorithm>
#include <cmath>

#include "gui/sdl_device.h"

namespace gui {
namespace {

using Kind = DrawCommand::Kind;

// How often a rectangle drawn again is split where an opaque call covers most of it.
constexpr int redraw_split_depth = 4;

long area(const Rect& r) {
    // Computed in long, so large rectangles do not overflow int.
    return long(r.width()) * r.height();
}

// Calls that set every pixel of their bounds whatever lay there.
bool opaque(const DrawCommand& c) {
    // redraw() relies on these kinds to hide everything listed beneath them within their bounds.
    switch (c.kind) {
        case Kind::clear:
        case Kind::clear_rect:
        case Kind::picture:
        case Kind::rolling:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Switching mode empties both lists and forces the next flush to draw the whole target.
void SdlDevice::set_retained(bool on) {
    retained_ = on;
    whole_ = true;
    draw_list_clear(now_);
    draw_list_clear(before_);
}

DrawCommand* SdlDevice::record(Kind kind, const Rect& bounds) {
    // Bounds are cut to the target and to the clip in force when listing; the clip is stored with
    // the call so that replay uses it.
    Rect b = rect_intersection(bounds, Rect{0, 0, desc_.width, desc_.height});
    if (rec_has_clip_) b = rect_intersection(b, rec_clip_);
    if (b.empty()) return nullptr;
    DrawCommand& c = now_.commands.emplace_back();
    c.kind = kind;
    c.bounds = b;
    c.has_clip = rec_has_clip_;
    c.clip = rec_clip_;
    return &c;
}

std::uint32_t SdlDevice::record_points(const PointF* points, std::size_t count) {
    // Returns the index of the first appended point; calls refer to their points by index and
    // count, so the point storage may grow.
    const auto begin = std::uint32_t(now_.points.size());
    now_.points.insert(now_.points.end(), points, points + count);
    return begin;
}

void SdlDevice::clear(Colour colour) {
    if (!retained_) {
        set_colour(colour, SDL_BLENDMODE_NONE);
        // Without retention the clear goes straight to the renderer.
        SDL_RenderClear(renderer_);
        return;
    }
    // A clear ignores the clip.
    const bool had = rec_has_clip_;
    // The clip is switched off only while this call is listed, then put back for later calls.
    rec_has_clip_ = false;
    if (DrawCommand* c = record(Kind::clear, Rect{0, 0, desc_.width, desc_.height}))
        c->colours[0] = colour;
    rec_has_clip_ = had;
}

void SdlDevice::clear_rect(const Rect& r, Colour colour) {
    if (r.empty()) return;
    // Without retention the call is drawn at once.
    if (!retained_) return do_clear_rect(r, colour);
    if (DrawCommand* c = record(Kind::clear_rect, r)) {
        c->r = r;
        c->colours[0] = colour;
    }
}

void SdlDevice::fill_rect(const Rect& r, Colour colour) {
    if (r.empty() || alpha_of(colour) == 0) return;
    if (!retained_) return do_fill_rect(r, colour);
    if (DrawCommand* c = record(Kind::fill_rect, r)) {
        c->r = r;
        c->colours[0] = colour;
    }
}

void SdlDevice::fill_gradient(const Rect& r, Colour tl, Colour tr, Colour bl, Colour br) {
    if (r.empty() || (alpha_of(tl) | alpha_of(tr) | alpha_of(bl) | alpha_of(br)) == 0) return;
    if (!retained_) return do_fill_gradient(r, tl, tr, bl, br);
    if (DrawCommand* c = record(Kind::gradient, r)) {
        c->r = r;
        c->colours[0] = tl;
        c->colours[1] = tr;
        c->colours[2] = bl;
        c->colours[3] = br;
    }
}

void SdlDevice::fill_polygon(const PointF* points, std::size_t count, Colour colour) {
    if (!points || count < 3 || alpha_of(colour) == 0) return;
    if (!retained_) return do_fill_polygon(points, count, colour);
    // Points are copied into the list, so the caller's array need not outlive this call.
    if (DrawCommand* c = record(Kind::polygon, points_bounds(points, count, 0.0f))) {
        c->colours[0] = colour;
        c->data_begin = record_points(points, count);
        c->data_count = std::uint32_t(count);
    }
}

void SdlDevice::draw_polyline(const PointF* points, std::size_t count, Colour colour, float width,
                              bool antialias) {
    if (!points || count == 0 || alpha_of(colour) == 0) return;
    if (!retained_) return do_draw_polyline(points, count, colour, width, antialias);
    // The padding passed to points_bounds differs between the pixel path and the quad path used by
    // replay.
    const bool thin = width <= 1.0f && !antialias;
    if (DrawCommand* c =
            record(Kind::polyline, points_bounds(points, count, thin ? -1.0f : width))) {
        c->colours[0] = colour;
        c->width = width;
        c->antialias = antialias;
        c->data_begin = record_points(points, count);
        c->data_count = std::uint32_t(count);
    }
}

void SdlDevice::draw_picture(const Picture& picture, int x, int y) {
    if (!retained_) return do_draw_picture(picture, x, y);
    if (DrawCommand* c =
            record(Kind::picture, rect_xywh(x, y, picture.width(), picture.height()))) {
        // Only a pointer is kept: the picture must still exist when flush() replays the call.
        c->picture = &picture;
        c->object_id = picture.id();
        c->x = x;
        c->y = y;
    }
}

void SdlDevice::draw_rolling(const RollingPicture& picture, int x, int y) {
    if (!retained_) return do_draw_rolling(picture, x, y);
    if (DrawCommand* c =
            record(Kind::rolling, rect_xywh(x, y, picture.width(), picture.height()))) {
        c->rolling = &picture;
        c->object_id = picture.id();
        // Generation and rows pushed are recorded as they stand at listing time.
        c->generation = picture.generation();
        c->rows = picture.rows_pushed();
        c->x = x;
        c->y = y;
    }
}

void SdlDevice::draw_text(const Font& font, std::string_view utf8, const Rect& r,
                          std::uint32_t format, Colour colour) {
    // An empty string, a fully transparent colour, or a font without a native handle draws
    // nothing.
    if (utf8.empty() || alpha_of(colour) == 0 || !font.native()) return;
    if (!retained_) return do_draw_text(font, utf8, r, format, colour);
    // The same text in the same place as the last frame's call at this point of the list
    // lies where it lay (its lines need not be laid out again).
    Rect laid_out;
    // The new call will take index at, so it is compared with the last frame's call at that same
    // index.
    const std::size_t at = now_.commands.size();
    const DrawCommand* last = at < before_.commands.size() ? &before_.commands[at] : nullptr;
    // A match needs the text kind, the same font id, rectangle, format, and byte-for-byte equal
    // text.
    if (last && last->kind == Kind::text && last->object_id == font.id() && last->r == r &&
        last->format == format && last->data_count == utf8.size() &&
        before_.text.compare(last->data_begin, last->data_count, utf8) == 0) {
        laid_out = last->laid_out;
    } else {
        // Unions each line's destination rectangle into laid_out; the textures are made or touched
        // in the cache along the way.
        lay_out_text(
            font, utf8, r, format,
            [](void* context, SDL_Texture*, const SDL_Rect& d) {
                Rect& b = *static_cast<Rect*>(context);
                b = rect_union(b, rect_xywh(d.x, d.y, d.w, d.h));
            },
            &laid_out);
    }
    // Without text_no_clip the text is drawn clipped to r, so its bounds are cut to r as well.
    const Rect bounds = format & text_no_clip ? laid_out : rect_intersection(laid_out, r);
    if (DrawCommand* c = record(Kind::text, bounds)) {
        c->laid_out = laid_out;
        c->font = &font;
        c->object_id = font.id();
        c->r = r;
        c->format = format;
        c->colours[0] = colour;
        // The text bytes go into the list's shared string; the call keeps their offset and length.
        c->data_begin = std::uint32_t(now_.text.size());
        c->data_count = std::uint32_t(utf8.size());
        now_.text.append(utf8);
    }
}

void SdlDevice::set_clip(const Rect* r) {
    // When listing, the clip only applies to later record() calls. The renderer's clip is set at
    // flush().
    if (!retained_) return exec_clip(r);
    rec_has_clip_ = r != nullptr;
    if (r) rec_clip_ = *r;
}

void SdlDevice::replay(const DrawCommand& c, const Rect& damage) {
    // The call's own clip narrowed to the rectangle being redrawn, so a replay touches nothing
    // outside it.
    const Rect clip = c.has_clip ? rect_intersection(c.clip, damage) : damage;
    exec_clip(&clip);
    const PointF* points = now_.points.data() + c.data_begin;
    switch (c.kind) {
        case Kind::clear:
            // A clear is replayed as a rectangle fill of the clip.
            return do_clear_rect(clip, c.colours[0]);
        case Kind::clear_rect:
            return do_clear_rect(c.r, c.colours[0]);
        case Kind::fill_rect:
            return do_fill_rect(c.r, c.colours[0]);
        case Kind::gradient:
            return do_fill_gradient(c.r, c.colours[0], c.colours[1], c.colours[2], c.colours[3]);
        case Kind::polygon:
            return do_fill_polygon(points, c.data_count, c.colours[0]);
        case Kind::polyline:
            return do_draw_polyline(points, c.data_count, c.colours[0], c.width, c.antialias);
        case Kind::picture:
            return do_draw_picture(*c.picture, c.x, c.y);
        case Kind::rolling:
            return do_draw_rolling(*c.rolling, c.x, c.y);
        case Kind::text:
            return do_draw_text(*c.font,
                                std::string_view(now_.text).substr(c.data_begin, c.data_count), c.r,
                                c.format, c.colours[0]);
    }
}

void SdlDevice::redraw(const Rect& d, int depth) {
    // What the last opaque call that covers the whole rectangle draws over needs no drawing.
    std::size_t first = 0;
    // Only the last opaque call that covers all of d matters; every call before it is hidden, so
    // replay starts there.
    for (std::size_t i = 0; i < now_.commands.size(); ++i)
        if (opaque(now_.commands[i]) && rect_intersection(now_.commands[i].bounds, d) == d)
            first = i;
    // A later opaque call that covers most of it (a panel's clear under a trace that reaches
    // a pixel past the panel): its part is drawn from it, the rest apart, so that the
    // calls under it are not drawn again over the whole rectangle.
    for (std::size_t i = now_.commands.size(); depth < redraw_split_depth && i-- > first + 1;) {
        const DrawCommand& c = now_.commands[i];
        const Rect part = rect_intersection(c.bounds, d);
        // A split needs an opaque call covering at least half of d; e.g. part 100×60 in d 100×100
        // gives 12000 ≥ 10000.
        if (!opaque(c) || part.empty() || 2 * area(part) < area(d)) continue;
        // Within part, the recursive call finds this call covering all of it, so the calls beneath
        // are not replayed.
        redraw(part, depth + 1);
        // The rest is two full-width bands above and below part, and two side pieces beside it.
        // For example, d {0,0,100,100} and part {0,0,100,60} leave only {0,60,100,100} non-empty.
        const Rect rest[4] = {{d.left, d.top, d.right, part.top},
                              {d.left, part.bottom, d.right, d.bottom},
                              {d.left, part.top, part.left, part.bottom},
                              {part.right, part.top, d.right, part.bottom}};
        for (const Rect& r : rest)
            if (!r.empty()) redraw(r, depth + 1);
        return;
    }
    // Each call touching d is replayed in list order; overlapping calls each add their own area to
    // replayed_area_.
    for (std::size_t i = first; i < now_.commands.size(); ++i) {
        const DrawCommand& c = now_.commands[i];
        const Rect drawn = rect_intersection(c.bounds, d);
        if (drawn.empty()) continue;
        replay(c, d);
        replayed_area_ += area(drawn);
    }
}

bool SdlDevice::flush() {
    if (!retained_) return true;
    // When nothing was listed, both lists are left as they are and nothing is drawn.
    if (now_.commands.empty()) {  // nothing drawn: the picture stands
        damage_.clear();
        return false;
    }
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // A different target or output size means the pixels there are not the last frame's, so
    // everything is drawn.
    if (target != last_target_ || w != last_output_w_ || h != last_output_h_) whole_ = true;
    last_target_ = target;
    last_output_w_ = w;
    last_output_h_ = h;
    // Damage comes from comparing the last frame's list with this one over the target; whole_ asks
    // for the whole target.
    damage_ = draw_list_damage(before_, now_, Rect{0, 0, desc_.width, desc_.height}, whole_);
    replayed_area_ = 0;
    for (const Rect& d : damage_) redraw(d, 0);
    // Puts back the last listed clip on the renderer, as a caller that drew directly would expect.
    exec_clip(rec_has_clip_ ? &rec_clip_ : nullptr);
    whole_ = false;
    // This frame's list becomes the base for the next comparison; the other list is emptied for
    // the next frame's calls.
    std::swap(before_, now_);
    draw_list_clear(now_);
    return !damage_.empty();
}

}  // namespace gui
