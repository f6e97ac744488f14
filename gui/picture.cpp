// Pictures held as ARGB pixels; loading of Windows bitmaps through SDL.
#include <SDL.h>

#include <algorithm>
#include <atomic>

#include "gui/draw.h"

namespace gui {
namespace {

// Turns Windows bitmaps loaded by SDL into opaque ARGB pictures, and holds the fixed-size pixel
// grid that RollingPicture edits in place. Loading converts SDL's surface to ARGB8888, copies it
// row by row and passes the copy to Picture::from_argb. Every Picture and RollingPicture takes its
// id from one shared atomic counter that starts at 1. RollingPicture::clear and shift bump
// generation_, but push_row does not.
std::atomic<std::uint64_t> next_picture_id{1};

// Takes ownership of `loaded` and frees it on every path. A null surface, a failed conversion or a
// zero-sized result gives null.
std::unique_ptr<Picture> from_surface(SDL_Surface* loaded) {
    if (!loaded) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return nullptr;
    // Rows are read through `pitch` because a surface row can be longer than w * 4 bytes.
    std::vector<Colour> pixels(static_cast<std::size_t>(s->w) * s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Colour*>(
            static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch);
        // Bitmaps carry no alpha: every pixel is opaque.
        for (int x = 0; x < s->w; ++x) pixels[std::size_t(y) * s->w + x] = row[x] | 0xFF000000u;
    }
    SDL_UnlockSurface(s);
    auto p = Picture::from_argb(s->w, s->h, pixels.data());
    SDL_FreeSurface(s);
    return p;
}

}  // namespace

const char* pixel_format_name(PixelFormat f) {
    return f == PixelFormat::a8r8g8b8 ? "A8R8G8B8" : "X8R8G8B8";
}

// Sizes are clamped to at least 1, so a zero or negative size gives a 1x1 grid.
RollingPicture::RollingPicture(int width, int height, Colour fill)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(std::size_t(width_) * std::size_t(height_), fill),
      id_(next_picture_id++) {}

void RollingPicture::push_row() {
    newest_ = next_slot();
    ++pushed_;
}

void RollingPicture::clear(Colour fill) {
    std::fill(pixels_.begin(), pixels_.end(), fill);
    pushed_ = 0;
    ++generation_;
}

// Moves each row sideways and fills the columns it leaves empty. For width 5 and dx 2, [a b c d e]
// becomes [f f a b c]. Any |dx| >= width fills the whole row.
void RollingPicture::shift(int dx, Colour fill) {
    if (dx == 0) return;
    for (int y = 0; y < height_; ++y) {
        Colour* r = &pixels_[std::size_t(y) * std::size_t(width_)];
        if (dx >= width_ || -dx >= width_) {
            std::fill(r, r + width_, fill);
        } else if (dx > 0) {
            std::copy_backward(r, r + width_ - dx, r + width_);
            std::fill(r, r + dx, fill);
        } else {
            // When dx is negative, r - dx is r + |dx|, so the row moves left and the right end is
            // filled.
            std::copy(r - dx, r + width_, r);
            std::fill(r + width_ + dx, r + width_, fill);
        }
    }
    ++generation_;
}

std::unique_ptr<Picture> Picture::from_argb(int width, int height, const Colour* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return nullptr;
    std::unique_ptr<Picture> p(new Picture());
    p->width_ = width;
    p->height_ = height;
    p->pixels_.assign(pixels, pixels + std::size_t(width) * height);
    p->id_ = next_picture_id.fetch_add(1);
    return p;
}

std::unique_ptr<Picture> Picture::load_bmp(const void* data, std::size_t size) {
    if (!data || size == 0) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return nullptr;
    // The freesrc argument of 1 makes SDL close `rw` whether or not the load works.
    return from_surface(SDL_LoadBMP_RW(rw, 1));
}

std::unique_ptr<Picture> Picture::load_bmp_file(const char* path) {
    if (!path) return nullptr;
    return from_surface(SDL_LoadBMP(path));
}

Colour Device::read_pixel(int x, int y) {
    const SurfaceDesc& d = back_buffer_desc();
    // Points outside the back buffer read as 0 rather than indexing past it.
    if (x < 0 || y < 0 || x >= d.width || y >= d.height) return 0;
    return read_pixels()[std::size_t(y) * d.width + x];
}

void Device::draw_rect_outline(float left, float top, float right, float bottom, Colour colour,
                               float width, bool antialias) {
    // The fifth point repeats the first so the polyline closes the rectangle.
    const PointF pts[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    draw_polyline(pts, 5, colour, width, antialias);
}

}  // namespace gui
