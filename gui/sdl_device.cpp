// Drawing operations mapped onto SDL renderer calls.
#include "gui/sdl_device.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "gui/thin_line.h"

namespace gui {
namespace {

SDL_Color sdl_colour(Colour c) {
    return {red_of(c), green_of(c), blue_of(c), alpha_of(c)};
}

SDL_Vertex vertex(float x, float y, Colour c) {
    return {{x, y}, sdl_colour(c), {0, 0}};
}

// Converts the edge form (left, top, right, bottom) to SDL's x, y, w, h form; e.g. {2, 3, 10, 8}
// becomes {2, 3, 8, 5}.
SDL_Rect sdl_rect(const Rect& r) {
    return {r.left, r.top, r.width(), r.height()};
}

// Overlap of two rectangles, e.g. {0,0,10,10} and {5,5,20,20} give {5,5,10,10}; disjoint inputs
// give a rectangle whose callers test empty() before use.
Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Pictures are copied without blending: kept in the targets' own format, so that a copy on
// the CPU is a plain copy of rows.
constexpr Uint32 picture_format = SDL_PIXELFORMAT_RGB888;

// A text texture is evicted once it has gone unused for more than this many frames; the check runs
// in end_frame.
constexpr std::uint64_t text_cache_age_limit = 120;  // [frames] unused before eviction
constexpr std::size_t text_cache_max = 2048;

}  // namespace

// The x8r8g8b8 description matches picture_format: 32-bit pixels whose top byte is unused.
SdlDevice::SdlDevice(SDL_Renderer* renderer, SDL_Surface* surface, int width, int height)
    : renderer_(renderer), surface_(surface) {
    desc_.width = width;
    desc_.height = height;
    desc_.format = PixelFormat::x8r8g8b8;
}

// Textures are destroyed before the renderer that created them, and the surface only after the
// renderer that draws into it.
SdlDevice::~SdlDevice() {
    release_textures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

// Sets whole_ so that the next flush() draws the whole target again instead of only the changed
// parts.
void SdlDevice::release_textures() {
    for (auto& [key, t] : text_cache_) SDL_DestroyTexture(t.texture);
    for (auto& [key, t] : picture_cache_) SDL_DestroyTexture(t.texture);
    for (auto& [key, t] : rolling_cache_) SDL_DestroyTexture(t.texture);
    text_cache_.clear();
    picture_cache_.clear();
    rolling_cache_.clear();
    whole_ = true;
}

void SdlDevice::end_frame() {
    ++frame_;
    // The cache is scanned only every 60th frame, or at once when it is full.
    if (frame_ % 60 != 0 && text_cache_.size() < text_cache_max) return;
    for (auto it = text_cache_.begin(); it != text_cache_.end();) {
        // While the size is at or above the limit, entries are erased in map order whatever their
        // age; e.g. 2050 entries lose the first three visited (2050, 2049, 2048), after which only
        // entries past the age limit go.
        if (frame_ - it->second.last_used > text_cache_age_limit ||
            text_cache_.size() >= text_cache_max) {
            SDL_DestroyTexture(it->second.texture);
            it = text_cache_.erase(it);
        } else {
            ++it;
        }
    }
}

// Sets the state used by the following SDL fill and point calls; mode NONE makes the colour, alpha
// included, replace the pixels.
void SdlDevice::set_colour(Colour c, SDL_BlendMode mode) {
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    SDL_SetRenderDrawColor(renderer_, red_of(c), green_of(c), blue_of(c), alpha_of(c));
}

SDL_Surface* SdlDevice::direct_surface() const {
    // With a texture as render target, the drawing goes into that texture, so there is no surface
    // to write.
    if (SDL_GetRenderTarget(renderer_)) return nullptr;
    if (surface_) return surface_;
    // A window's surface only where the software renderer draws into it (the picture is
    // kept): asking a GPU renderer's window for one would take the window from it.
    SDL_Window* window = retained_ ? SDL_RenderGetWindow(renderer_) : nullptr;
    return window ? SDL_GetWindowSurface(window) : nullptr;
}

void SdlDevice::do_clear_rect(const Rect& r, Colour colour) {
    if (r.empty()) return;
    // Set row by row: SDL's own fill mixes streaming and plain stores on the same rows
    // where the rectangle does not start on 16 bytes, and takes 15 times as long.
    SDL_Surface* s = direct_surface();
    // Direct writes need 4-byte pixels stored as Uint32 and a surface that needs no locking.
    if (s && s->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(s)) {
        // Writing pixels directly bypasses the renderer's clip, so the rectangle is cut here to
        // the surface and to the device clip.
        Rect f = intersect(r, Rect{0, 0, s->w, s->h});
        if (has_clip_) f = intersect(f, clip_);
        if (f.empty()) return;
        SDL_RenderFlush(renderer_);  // the calls queued before lie under it
        const Uint32 value = SDL_MapRGBA(s->format, red_of(colour), green_of(colour),
                                         blue_of(colour), alpha_of(colour));
        for (int y = f.top; y < f.bottom; ++y) {
            // Rows are found through pitch, the bytes per row, which may exceed w * 4; e.g. y = 3
            // with pitch 2560 starts at byte 7680.
            auto* row = static_cast<Uint32*>(
                static_cast<void*>(static_cast<Uint8*>(s->pixels) + std::size_t(y) * s->pitch));
            // The right edge is exclusive: columns left through right - 1 are set.
            std::fill(row + f.left, row + f.right, value);
        }
        return;
    }
    // Other targets go through the renderer; blending is off so the colour replaces what lay
    // there, unlike fill_rect.
    set_colour(colour, SDL_BLENDMODE_NONE);
    SDL_Rect sr = sdl_rect(r);
    SDL_RenderFillRect(renderer_, &sr);
}

void SdlDevice::do_fill_rect(const Rect& r, Colour colour) {
    // A fully transparent fill would leave every pixel unchanged under blending, so it is skipped.
    if (r.empty() || alpha_of(colour) == 0) return;
    set_colour(colour, SDL_BLENDMODE_BLEND);
    SDL_Rect sr = sdl_rect(r);
    SDL_RenderFillRect(renderer_, &sr);
}

// Untextured triangles with per-vertex colours; the blend mode is set again because set_colour may
// have left it at NONE.
void SdlDevice::geometry(const SDL_Vertex* v, int nv, const int* idx, int ni) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, v, nv, idx, ni);
}

void SdlDevice::do_fill_gradient(const Rect& r, Colour tl, Colour tr, Colour bl, Colour br) {
    // The OR of the four alphas is zero only when every corner is fully transparent.
    if (r.empty() || (alpha_of(tl) | alpha_of(tr) | alpha_of(bl) | alpha_of(br)) == 0) return;
    if (tl == tr && tl == bl && tl == br) return do_fill_rect(r, tl);
    auto l = float(r.left), t = float(r.top), rr = float(r.right), b = float(r.bottom);
    // Vertices 0 to 3 are top-left, top-right, bottom-left and bottom-right. The two triangles
    // (0,1,2) and (1,3,2) share the top-right to bottom-left diagonal, and each triangle
    // interpolates the colours of its own corners.
    const SDL_Vertex v[4] = {vertex(l, t, tl), vertex(rr, t, tr), vertex(l, b, bl),
                             vertex(rr, b, br)};
    const int idx[6] = {0, 1, 2, 1, 3, 2};
    geometry(v, 4, idx, 6);
}

void SdlDevice::do_fill_polygon(const PointF* points, std::size_t count, Colour colour) {
    if (!points || count < 3 || alpha_of(colour) == 0) return;
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    v.reserve(count);
    for (std::size_t i = 0; i < count; ++i) v.push_back(vertex(points[i].x, points[i].y, colour));
    // A fan from the first point; e.g. five points give (0,1,2), (0,2,3) and (0,3,4). This fills a
    // convex polygon exactly.
    for (std::size_t i = 1; i + 1 < count; ++i) idx.insert(idx.end(), {0, int(i), int(i + 1)});
    geometry(v.data(), int(v.size()), idx.data(), int(idx.size()));
}

// One segment as a quad of `width` [px]; with anti-aliasing the quad gets a one-pixel
// fringe on each side whose alpha falls to zero.
void SdlDevice::thick_segment(PointF a, PointF b, Colour c, float width, bool antialias) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    // A zero-length segment has no direction for the normal (division by len), so it draws
    // nothing.
    if (len < 1e-6f) return;
    float nx = -dy / len, ny = dx / len;  // unit normal
    // Pixel centres lie at +0.5: move the geometry so that a line through integer
    // coordinates covers the same pixels as a one-pixel line.
    a.x += 0.5f;
    a.y += 0.5f;
    b.x += 0.5f;
    b.y += 0.5f;
    // The same colour with zero alpha: the outer edge of each fringe fades to it.
    Colour clear = c & 0x00FFFFFFu;
    // Half-width of the fully opaque core. With anti-aliasing, width 3 gives core 1, so the core
    // spans ±1 and the fringes reach ±2. Width 1 gives core 0, so only the two fringes are drawn,
    // meeting at full alpha on the line itself. Without anti-aliasing, width 3 gives core 1.5.
    float core = antialias ? std::max(width - 1.0f, 0.0f) * 0.5f : width * 0.5f;
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    // Adds the strip between offsets o1 and o2 along the normal, with colour c1 on the o1 side and
    // c2 on the o2 side, so alpha ramps across a fringe.
    auto quad = [&](float o1, Colour c1, float o2, Colour c2) {
        int base = int(v.size());
        v.push_back(vertex(a.x + nx * o1, a.y + ny * o1, c1));
        v.push_back(vertex(b.x + nx * o1, b.y + ny * o1, c1));
        v.push_back(vertex(a.x + nx * o2, a.y + ny * o2, c2));
        v.push_back(vertex(b.x + nx * o2, b.y + ny * o2, c2));
        idx.insert(idx.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    };
    if (core > 0) quad(-core, c, core, c);
    if (antialias) {
        quad(core, c, core + 1.0f, clear);
        quad(-core - 1.0f, clear, -core, c);
    }
    if (!v.empty()) geometry(v.data(), int(v.size()), idx.data(), int(idx.size()));
}

void SdlDevice::do_draw_polyline(const PointF* points, std::size_t count, Colour colour,
                                 float width, bool antialias) {
    if (!points || count == 0 || alpha_of(colour) == 0) return;
    // A single point, or a thin line without anti-aliasing, is set pixel by pixel. line_pixels_
    // and sdl_pixels_ are members so that their storage is reused from one line to the next.
    if (count == 1 || (width <= 1.0f && !antialias)) {
        // Set as pixels: the same ones whatever the clip (a picture drawn again in pieces).
        set_colour(colour, SDL_BLENDMODE_BLEND);
        const Rect target{0, 0, desc_.width, desc_.height};
        line_pixels_.clear();
        thin_polyline(points, count, has_clip_ ? intersect(clip_, target) : target, line_pixels_);
        sdl_pixels_.resize(line_pixels_.size());
        for (std::size_t i = 0; i < line_pixels_.size(); ++i)
            sdl_pixels_[i] = {line_pixels_[i].x, line_pixels_[i].y};
        if (!sdl_pixels_.empty())
            SDL_RenderDrawPoints(renderer_, sdl_pixels_.data(), int(sdl_pixels_.size()));
        return;
    }
    // Each segment becomes its own quad with no join shape between segments; widths below 1 are
    // drawn as 1.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        thick_segment(points[i], points[i + 1], colour, std::max(width, 1.0f), antialias);
    }
}

void SdlDevice::do_draw_picture(const Picture& picture, int x, int y) {
    // Textures are keyed by picture id and uploaded only when an id is first seen; later draws of
    // the same id copy the cached texture without reading the pixels again.
    auto it = picture_cache_.find(picture.id());
    if (it == picture_cache_.end()) {
        SDL_Texture* t = SDL_CreateTexture(renderer_, picture_format, SDL_TEXTUREACCESS_STATIC,
                                           picture.width(), picture.height());
        if (!t) return;
        // The pitch is width * 4: the picture's pixels are read as 4-byte rows in the RGB888
        // layout.
        SDL_UpdateTexture(t, nullptr, picture.pixels().data(), picture.width() * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        it = picture_cache_
                 .emplace(picture.id(), CachedTexture{t, picture.width(), picture.height(), frame_})
                 .first;
    }
    SDL_Rect dst{x, y, picture.width(), picture.height()};
    SDL_RenderCopy(renderer_, it->second.texture, nullptr, &dst);
}

// The picture is a ring of h row slots. Only the rows pushed since the last upload are copied to
// the texture, and the ring is drawn so that the newest slot lands on top.
void SdlDevice::do_draw_rolling(const RollingPicture& picture, int x, int y) {
    const int w = picture.width(), h = picture.height();
    // operator[] makes an empty entry on first use; its null texture sends it through the creation
    // branch below.
    RollingTexture& t = rolling_cache_[picture.id()];
    // A new generation, or fewer rows pushed than recorded (the picture started over), means every
    // slot must be uploaded again.
    bool whole = t.generation != picture.generation() || picture.rows_pushed() < t.rows;
    if (!t.texture || t.width != w || t.height != h) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        // Resets generation and rows along with the texture. If creation fails, the entry keeps a
        // null texture and the next call tries again.
        t = RollingTexture{};
        t.texture = SDL_CreateTexture(renderer_, picture_format, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t.texture) return;
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
        t.width = w;
        t.height = h;
        whole = true;
    }
    // The rows pushed since the last draw lie from the newest slot on, in one or two runs.
    const std::uint64_t fresh =
        whole ? std::uint64_t(h) : std::min<std::uint64_t>(h, picture.rows_pushed() - t.rows);
    const int first = whole ? 0 : picture.newest_slot();
    const int count = int(fresh);
    // The first run goes from the newest slot to the ring's end, and the rest wraps to slot 0. For
    // example, h = 100, newest slot 97 and count 5 give slots 97 to 99, then slots 0 and 1.
    const int run1 = std::min(count, h - first);
    if (run1 > 0) {
        const SDL_Rect r{0, first, w, run1};
        SDL_UpdateTexture(t.texture, &r, picture.row(first), w * 4);
    }
    if (count > run1) {
        const SDL_Rect r{0, 0, w, count - run1};
        SDL_UpdateTexture(t.texture, &r, picture.row(0), w * 4);
    }
    // Records what the texture now holds, for the next call's fresh-row count.
    t.generation = picture.generation();
    t.rows = picture.rows_pushed();
    // Newest on top: the slots from the newest to the end, then those before it.
    const int top = picture.newest_slot();
    // For example, h = 100 and top = 97: slots 97 to 99 go to rows y to y+2, and slots 0 to 96 go
    // to rows y+3 to y+99.
    const SDL_Rect src1{0, top, w, h - top};
    const SDL_Rect dst1{x, y, w, h - top};
    SDL_RenderCopy(renderer_, t.texture, &src1, &dst1);
    if (top > 0) {
        const SDL_Rect src2{0, 0, w, top};
        const SDL_Rect dst2{x, y + h - top, w, top};
        SDL_RenderCopy(renderer_, t.texture, &src2, &dst2);
    }
}

SDL_Texture* SdlDevice::text_texture(const Font& font, std::string_view line, int* w, int* h) {
    const std::uint64_t id = font.id();
    // The key is the font id's 8 raw bytes followed by the line's bytes. The fixed-length prefix
    // keeps equal lines in different fonts apart.
    std::string& key = text_key_;  // reused: a lookup makes no string of its own
    key.assign(reinterpret_cast<const char*>(&id), sizeof id);
    key.append(line);
    auto it = text_cache_.find(key);
    if (it == text_cache_.end()) {
        // The font library needs a NUL-terminated string, which a string_view does not guarantee.
        std::string text(line);
        SDL_Surface* s = TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(font.native()), text.c_str(),
                                                SDL_Color{255, 255, 255, 255});
        if (!s) return nullptr;
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
        // The size is read before the surface is freed.
        int sw = s->w, sh = s->h;
        SDL_FreeSurface(s);
        if (!t) return nullptr;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        it = text_cache_.emplace(key, CachedTexture{t, sw, sh, frame_}).first;
    }
    // Marks the entry as used this frame, so end_frame does not evict it for age.
    it->second.last_used = frame_;
    *w = it->second.width;
    *h = it->second.height;
    return it->second.texture;
}

void SdlDevice::lay_out_text(const Font& font, std::string_view utf8, const Rect& r,
                             std::uint32_t format, TextLineFn each, void* context) {
    std::size_t line_count = 1;
    // Lines are the newline count plus one, so a text ending in '\n' has a trailing empty line.
    for (char c : utf8) line_count += c == '\n';
    const int line_h = font.cell_height();
    const int block_h = line_h * int(line_count);
    int y = r.top;
    if (format & text_vcentre) {
        // For example, r 40 px tall holding 2 lines of cell height 16 gives block_h 32, so y = top
        // + 4. A block taller than r starts above r.top.
        y = r.top + (r.height() - block_h) / 2;
    } else if (format & text_bottom) {
        y = r.bottom - block_h;
    }
    for (std::size_t start = 0;;) {
        const std::size_t nl = utf8.find('\n', start);
        std::string_view line = utf8.substr(start, nl == std::string_view::npos ? nl : nl - start);
        // Drops the '\r' of a CRLF line ending.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        int w = 0, h = 0;
        // Empty lines produce no texture, but they still move y down one cell.
        SDL_Texture* t = line.empty() ? nullptr : text_texture(font, line, &w, &h);
        if (t) {
            int x = r.left;
            // Horizontal alignment is per line, using that line's own rendered width.
            if (format & text_right) {
                x = r.right - w;
            } else if (format & text_centre) {
                x = r.left + (r.width() - w) / 2;
            }
            each(context, t, SDL_Rect{x, y, w, h});
        }
        y += line_h;
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

void SdlDevice::do_draw_text(const Font& font, std::string_view utf8, const Rect& r,
                             std::uint32_t format, Colour colour) {
    // Unless text_no_clip is set, the text is cut to r within the device clip. The device clip is
    // restored afterwards.
    bool clip = !(format & text_no_clip);
    if (clip) {
        Rect c = has_clip_ ? intersect(clip_, r) : r;
        if (c.empty()) return;
        SDL_Rect sc = sdl_rect(c);
        SDL_RenderSetClipRect(renderer_, &sc);
    }
    struct line_draw {
        SDL_Renderer* renderer;
        Colour colour;
    } draw{renderer_, colour};
    lay_out_text(
        font, utf8, r, format,
        [](void* context, SDL_Texture* t, const SDL_Rect& dst) {
            const auto& d = *static_cast<line_draw*>(context);
            // The colour is set on every copy, because one cached texture serves every colour the
            // same line is drawn in.
            SDL_SetTextureColorMod(t, red_of(d.colour), green_of(d.colour), blue_of(d.colour));
            SDL_SetTextureAlphaMod(t, alpha_of(d.colour));
            SDL_RenderCopy(d.renderer, t, nullptr, &dst);
        },
        &draw);
    if (clip) exec_clip(has_clip_ ? &clip_ : nullptr);
}

void SdlDevice::exec_clip(const Rect* r) {
    // Stores the clip as the device's current clip and applies it to the renderer; null removes
    // the clip.
    has_clip_ = r != nullptr;
    if (r) {
        clip_ = *r;
        SDL_Rect sc = sdl_rect(*r);
        SDL_RenderSetClipRect(renderer_, &sc);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

std::vector<Colour> SdlDevice::read_pixels() {
    // flush() first draws any listed calls, so the pixels read match what was drawn.
    flush();
    std::vector<Colour> out(std::size_t(desc_.width) * desc_.height, 0);
    SDL_RenderFlush(renderer_);
    if (surface_) {
        SDL_LockSurface(surface_);
        // Only the overlap of the device size and the surface size is copied; any other pixel
        // stays 0.
        for (int y = 0; y < desc_.height && y < surface_->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(surface_->pixels) +
                std::size_t(y) * surface_->pitch);
            for (int x = 0; x < desc_.width && x < surface_->w; ++x) {
                // The RGB888 top byte is unused, so it is set to make every pixel opaque.
                out[std::size_t(y) * desc_.width + x] = row[x] | 0xFF000000u;
            }
        }
        SDL_UnlockSurface(surface_);
    } else {
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(),
                             desc_.width * 4);
        for (Colour& c : out) c |= 0xFF000000u;
    }
    return out;
}

std::unique_ptr<Device> create_offscreen_device(int width, int height, bool retained) {
    if (width <= 0 || height <= 0) return nullptr;
    // Ownership of the surface and the software renderer drawing into it passes to the device; the
    // surface is freed here only if no renderer could be made.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!s) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    // Text drawing uses the font library, so it is started here if no earlier call did so.
    if (TTF_WasInit() == 0) TTF_Init();
    auto device = std::make_unique<SdlDevice>(r, s, width, height);
    device->set_retained(retained);
    return device;
}

}  // namespace gui
