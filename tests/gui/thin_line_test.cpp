// A thin line set as pixels: the pixels SDL's own line sets (on the canvas), and in any
// rectangle the pixels the whole line has there.
#include "gui/thin_line.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace gui;

namespace {

constexpr int size = 64;
constexpr Uint8 alpha = 100;  // blended: a pixel set twice shows it

using Pixels = std::vector<Uint32>;

struct Canvas {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    Canvas() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, alpha);
    }
    ~Canvas() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Pixels pixels() {
        SDL_RenderFlush(renderer);
        Pixels out(size * size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                out[std::size_t(y * size + x)] =
                    static_cast<const Uint32*>(static_cast<const void*>(
                        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch))[x] &
                    0xFFFFFFu;
        return out;
    }
};

Pixels sdl_line(const std::vector<PointF>& p) {
    Canvas c;
    std::vector<SDL_FPoint> f;
    for (const PointF& q : p) f.push_back({q.x, q.y});
    SDL_RenderDrawLinesF(c.renderer, f.data(), int(f.size()));
    return c.pixels();
}

Pixels our_line(const std::vector<PointF>& p, const Rect& within) {
    Canvas c;
    std::vector<Point> px;
    thin_polyline(p.data(), p.size(), within, px);
    std::vector<SDL_Point> s;
    for (const Point& q : px) s.push_back({q.x, q.y});
    SDL_RenderDrawPoints(c.renderer, s.data(), int(s.size()));
    return c.pixels();
}

// Random polylines: fractional and whole coordinates, half off the canvas, level and
// upright runs, repeated points and pixels, closed ones.
std::vector<PointF> random_polyline(std::mt19937& rng, int k) {
    // Half of them on the canvas (compared with the renderer's own line).
    std::uniform_real_distribution<float> coord(k % 2 ? -10.0f : 0.0f,
                                                k % 2 ? size + 10.0f : size - 0.01f);
    std::uniform_int_distribution<int> count(2, 9);
    std::vector<PointF> p(std::size_t(count(rng)));
    for (PointF& q : p) {
        q = {coord(rng), coord(rng)};
        if (k % 3 == 0) q.x = float(int(q.x));
        if (k % 5 == 0) q.y = p[0].y;
    }
    if (k % 7 == 0) p.back() = p.front();
    if (k % 11 == 0) p[1] = p[0];
    if (k % 13 == 0) p[1] = {float(int(p[0].x)) + 0.7f, float(int(p[0].y)) + 0.2f};  // its pixel
    return p;
}

}  // namespace

TEST(ThinLine, SetsThePixelsOfTheRenderersOwnLineWhateverTheRectangle) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> corner(0, size);
    const Rect canvas{0, 0, size, size};
    for (int k = 0; k < 1500; ++k) {
        const std::vector<PointF> p = random_polyline(rng, k);
        const Pixels whole = our_line(p, canvas);
        // The renderer clips a line at the canvas's edge, from where it starts anew.
        bool on_canvas = true;
        for (const PointF& q : p)
            on_canvas = on_canvas && q.x >= 0 && q.x < size && q.y >= 0 && q.y < size;
        if (on_canvas) ASSERT_EQ(whole, sdl_line(p)) << "polyline " << k;
        int x1 = corner(rng), x2 = corner(rng), y1 = corner(rng), y2 = corner(rng);
        const Rect within{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        const Pixels part = our_line(p, within);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool in =
                    x >= within.left && x < within.right && y >= within.top && y < within.bottom;
                ASSERT_EQ(part[std::size_t(y * size + x)],
                          in ? whole[std::size_t(y * size + x)] : 0u)
                    << "polyline " << k << " at " << x << "," << y;
            }
    }
}

TEST(ThinLine, AFarLineCostsOnlyWhatLiesInside) {
    const PointF level[2] = {{-9e5f, 10.5f}, {9e5f, 10.5f}};
    std::vector<Point> px;
    thin_polyline(level, 2, Rect{0, 0, 64, 64}, px);
    ASSERT_EQ(px.size(), 64u);
    EXPECT_EQ(px.front().x, 0);
    EXPECT_EQ(px.back().x, 63);
    EXPECT_EQ(px.front().y, 10);
}
