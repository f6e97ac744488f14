#pragma once
// The drawing device on an SDL renderer (window or off-screen software renderer).
// Backend header: only the framework and the device itself include SDL.
#include <SDL.h>

#include <string>
#include <unordered_map>

#include "gui/draw.h"
#include "gui/draw_list.h"

namespace gui {

class SdlDevice final : public Device {
  public:
    // Takes ownership of `renderer` and of `surface` (the off-screen target, may be null).
    SdlDevice(SDL_Renderer* renderer, SDL_Surface* surface, int width, int height);
    ~SdlDevice() override;

    const SurfaceDesc& back_buffer_desc() const override { return desc_; }
    void clear(Colour colour) override;
    void clear_rect(const Rect& r, Colour colour) override;
    bool begin_scene() override { return !lost_; }
    void end_scene() override {}
    void fill_rect(const Rect& r, Colour colour) override;
    void fill_gradient(const Rect& r, Colour top_left, Colour top_right, Colour bottom_left,
                       Colour bottom_right) override;
    void fill_polygon(const PointF* points, std::size_t count, Colour colour) override;
    void draw_polyline(const PointF* points, std::size_t count, Colour colour, float width,
                       bool antialias) override;
    void draw_picture(const Picture& picture, int x, int y) override;
    void draw_rolling(const RollingPicture& picture, int x, int y) override;
    void draw_text(const Font& font, std::string_view utf8, const Rect& r, std::uint32_t format,
                   Colour colour) override;
    void set_clip(const Rect* r) override;
    std::vector<Colour> read_pixels() override;

    // A retained device keeps its picture between frames: drawing calls are listed, and
    // flush() draws again only the pixels whose drawing differs from the last frame's.
    void set_retained(bool on);
    // Draws what the listed calls changed (everything after invalidate(), a new target or
    // a new output size); false when nothing changed. Without retention: true, at once.
    bool flush();
    void invalidate() { whole_ = true; }
    std::vector<Rect> redrawn() const override { return damage_; }
    // What the last flush() drew again (the whole target when it drew everything).
    const std::vector<Rect>& damage() const { return damage_; }
    bool retained() const { return retained_; }
    // [px] the pixels the last flush() drew again, each call's own counted apart.
    long replayed_area() const { return replayed_area_; }

    SDL_Renderer* renderer() const { return renderer_; }
    // Drops every cached texture (the renderer lost them).
    void release_textures();
    void set_lost(bool lost) { lost_ = lost; }
    // Ages the text cache; called once per presented frame.
    void end_frame();
    std::size_t cached_text_count() const { return text_cache_.size(); }

  private:
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t last_used = 0;
    };
    SDL_Texture* text_texture(const Font& font, std::string_view line, int* w, int* h);
    // The lines of a text as drawn: each line's texture and destination to `each`.
    using TextLineFn = void (*)(void* context, SDL_Texture* texture, const SDL_Rect& dst);
    void lay_out_text(const Font& font, std::string_view utf8, const Rect& r, std::uint32_t format,
                      TextLineFn each, void* context);
    // The surface the renderer draws into, where the CPU may set its pixels itself.
    SDL_Surface* direct_surface() const;
    void do_clear_rect(const Rect& r, Colour colour);
    void do_fill_rect(const Rect& r, Colour colour);
    void do_fill_gradient(const Rect& r, Colour tl, Colour tr, Colour bl, Colour br);
    void do_fill_polygon(const PointF* points, std::size_t count, Colour colour);
    void do_draw_polyline(const PointF* points, std::size_t count, Colour colour, float width,
                          bool antialias);
    void do_draw_picture(const Picture& picture, int x, int y);
    void do_draw_rolling(const RollingPicture& picture, int x, int y);
    void do_draw_text(const Font& font, std::string_view utf8, const Rect& r, std::uint32_t format,
                      Colour colour);
    void exec_clip(const Rect* r);
    // A listed call, its bounds cut to the listing clip and the target; null when it
    // touches no pixel.
    DrawCommand* record(DrawCommand::Kind kind, const Rect& bounds);
    std::uint32_t record_points(const PointF* points, std::size_t count);
    void replay(const DrawCommand& c, const Rect& damage);
    // Draws rectangle `d` of the picture again from the listed calls; `depth`: how often it
    // was split.
    void redraw(const Rect& d, int depth);
    void set_colour(Colour c, SDL_BlendMode mode);
    void geometry(const SDL_Vertex* v, int nv, const int* idx, int ni);
    void thick_segment(PointF a, PointF b, Colour c, float width, bool antialias);

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;
    SurfaceDesc desc_;
    bool lost_ = false;
    bool has_clip_ = false;
    Rect clip_{};
    std::uint64_t frame_ = 0;
    std::unordered_map<std::string, CachedTexture> text_cache_;
    std::string text_key_;
    std::unordered_map<std::uint64_t, CachedTexture> picture_cache_;
    struct RollingTexture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t generation = 0;
        std::uint64_t rows = 0;  // rows_pushed() when it was last brought up to date
    };
    std::unordered_map<std::uint64_t, RollingTexture> rolling_cache_;

    bool retained_ = false;
    bool whole_ = true;
    bool rec_has_clip_ = false;  // the clip in force for the calls being listed
    Rect rec_clip_{};
    DrawList now_, before_;
    std::vector<Point> line_pixels_;  // a thin line's pixels, kept for the next line
    std::vector<SDL_Point> sdl_pixels_;
    std::vector<Rect> damage_;
    long replayed_area_ = 0;
    SDL_Texture* last_target_ = nullptr;
    int last_output_w_ = 0, last_output_h_ = 0;
};

}  // namespace gui
