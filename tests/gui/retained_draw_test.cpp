// A retained device draws a frame again only where its drawing differs from the last
// frame's, and what it shows is then what a device drawing every frame anew shows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/draw.h"
#include "gui/draw_list.h"
#include "gui/sdl_device.h"

using namespace gui;

namespace {

constexpr int width = 200;
constexpr int height = 100;

struct scene {
    float line_y = 30;               // a trace's height
    Colour box = 0x8000FF00;         // a half-transparent box over the trace
    bool clipped_box_moved = false;  // a rectangle drawn under a clip
    const RollingPicture* rolling = nullptr;
    const Font* font = nullptr;
    const char* caption = "12 dB";  // a readout whose digits keep their width
    int caption_y = 60;
};

void draw(Device& d, const scene& s) {
    d.clear(0xFF102030);
    d.clear_rect(Rect{0, 0, 120, 60}, 0xFF000000);
    if (s.rolling) d.draw_rolling(*s.rolling, 0, 60);
    const PointF grid[2] = {{0, 20}, {119, 20}};
    d.draw_polyline(grid, 2, 0xFF008000, 1.0f, false);
    const PointF trace[4] = {{5, 50}, {40, s.line_y}, {80, s.line_y + 5}, {110, 50}};
    d.draw_polyline(trace, 4, 0xFFFFFFFF, 2.0f, true);
    d.fill_rect(Rect{30, 10, 70, 45}, s.box);
    const PointF triangle[3] = {{150, 10}, {190, 10}, {170, 40}};
    d.fill_polygon(triangle, 3, 0xC0FF8000);
    d.fill_gradient(Rect{130, 50, 190, 90}, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80FFFFFF);
    const Rect clip{140, 0, 200, 30};
    d.set_clip(&clip);
    d.fill_rect(s.clipped_box_moved ? Rect{120, 15, 180, 60} : Rect{120, 5, 180, 50}, 0xFFFF00FF);
    d.set_clip(nullptr);
    if (s.font)
        d.draw_text(*s.font, s.caption, rect_xywh(125, s.caption_y, 75, 20), text_right,
                    0xFFFFFF00);
}

// The whole scene drawn at once on a fresh device.
std::vector<Colour> drawn_anew(const scene& s) {
    auto d = create_offscreen_device(width, height);
    draw(*d, s);
    return d->read_pixels();
}

std::vector<Colour> frame(Device& d, const scene& s) {
    draw(d, s);
    return d.read_pixels();
}

bool inside(const Rect& r, const Rect& outer) {
    return rect_intersection(r, outer) == r;
}

void expect_disjoint(const std::vector<Rect>& rects) {
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_TRUE(rect_intersection(rects[i], rects[j]).empty());
}

}  // namespace

// The first frame is drawn whole; the same frame again draws nothing; a moved trace, a
// box of another colour, a call under a clip and a new row of a rolling picture are drawn
// again in their own rectangles only, and the picture is what a fresh device draws.
TEST(RetainedDrawing, DrawsAgainOnlyWhatChanged) {
    auto d = create_offscreen_device(width, height, true);
    RollingPicture rolling(120, 40, 0xFF000000);
    scene s;
    s.rolling = &rolling;
    EXPECT_EQ(frame(*d, s), drawn_anew(s));
    ASSERT_EQ(d->redrawn().size(), 1u);
    EXPECT_EQ(d->redrawn()[0], (Rect{0, 0, width, height}));

    const std::vector<Colour> still = frame(*d, s);
    EXPECT_TRUE(d->redrawn().empty());
    EXPECT_EQ(still, drawn_anew(s));

    s.line_y = 12;  // the trace moves up, under the blended box
    EXPECT_EQ(frame(*d, s), drawn_anew(s));
    ASSERT_FALSE(d->redrawn().empty());
    expect_disjoint(d->redrawn());
    for (const Rect& r : d->redrawn()) EXPECT_TRUE(inside(r, Rect{0, 7, 120, 56})) << r.top;

    s.box = 0x80FF0000;
    EXPECT_EQ(frame(*d, s), drawn_anew(s));
    for (const Rect& r : d->redrawn()) EXPECT_TRUE(inside(r, Rect{30, 10, 70, 45}));

    s.clipped_box_moved = true;  // only the clip's part can change
    EXPECT_EQ(frame(*d, s), drawn_anew(s));
    ASSERT_FALSE(d->redrawn().empty());
    for (const Rect& r : d->redrawn()) EXPECT_TRUE(inside(r, Rect{140, 5, 180, 30}));

    auto font = Font::open("DejaVu Sans", 14, 400);
    ASSERT_NE(font, nullptr);
    s.font = font.get();
    EXPECT_EQ(frame(*d, s), drawn_anew(s));
    s.caption = "13 dB";
    EXPECT_EQ(frame(*d, s), drawn_anew(s));
    ASSERT_FALSE(d->redrawn().empty());
    for (const Rect& r : d->redrawn()) EXPECT_TRUE(inside(r, Rect{125, 60, 200, 80}));
    s.caption_y = 70;  // the same text moved
    EXPECT_EQ(frame(*d, s), drawn_anew(s));
    s.caption_y = 60;
    EXPECT_EQ(frame(*d, s), drawn_anew(s));

    std::fill_n(rolling.next_row(), 120, 0xFFFFFF00);
    rolling.push_row();
    EXPECT_EQ(frame(*d, s), drawn_anew(s));
    for (const Rect& r : d->redrawn()) EXPECT_TRUE(inside(r, Rect{0, 60, 120, 100}));
}

// Calls listed one after another: a changed one damages its old and its new pixels, an
// added or a dropped one its own; overlapping rectangles are drawn as one.
TEST(RetainedDrawing, DamageOfTwoLists) {
    DrawList a, b;
    auto add = [](DrawList& l, Rect bounds, Colour c) {
        DrawCommand& cmd = l.commands.emplace_back();
        cmd.kind = DrawCommand::Kind::fill_rect;
        cmd.bounds = cmd.r = bounds;
        cmd.colours[0] = c;
    };
    const Rect target{0, 0, 100, 100};
    add(a, {0, 0, 50, 50}, 1);
    add(a, {10, 10, 20, 20}, 2);
    add(b, {0, 0, 50, 50}, 1);
    add(b, {15, 15, 30, 30}, 2);
    add(b, {60, 60, 70, 70}, 3);
    std::vector<Rect> d = draw_list_damage(a, b, target, false);
    // The old and the new place of the moved square, as one; the added one apart.
    ASSERT_EQ(d.size(), 2u);
    expect_disjoint(d);
    EXPECT_TRUE((d[0] == Rect{10, 10, 30, 30} && d[1] == Rect{60, 60, 70, 70}) ||
                (d[1] == Rect{10, 10, 30, 30} && d[0] == Rect{60, 60, 70, 70}));
    EXPECT_TRUE(draw_list_damage(a, a, target, false).empty());
    ASSERT_EQ(draw_list_damage(a, a, target, true).size(), 1u);
    EXPECT_EQ(draw_list_damage(a, a, target, true)[0], target);
}

// A long trace (a spectrum) that moved, over a grid and under a blended box, is drawn
// again in its own bounds as a fresh device draws it; then a box changing under a steep
// stretch of it takes in the whole of every slanted segment it would cut (SDL draws a
// clipped line from its clipped ends, on other pixels).
TEST(RetainedDrawing, ALongTraceIsDrawnAgainWhereItMoved) {
    auto d = create_offscreen_device(width, height, true);
    std::vector<PointF> trace(width);
    Colour box_colour = 0xFF400000;
    for (int x = 0; x < width; ++x) trace[size_t(x)] = {float(x), 80.0f - float(x % 7)};
    auto draw_trace = [&](Device& dev) {
        dev.clear(0xFF000000);
        dev.clear_rect(Rect{95, 30, 101, 50}, box_colour);  // under the trace
        for (float y : {20.0f, 40.0f, 60.0f}) {
            const PointF grid[2] = {{0, y}, {width - 1.0f, y}};
            dev.draw_polyline(grid, 2, 0xFF008000, 1.0f, false);
        }
        dev.draw_polyline(trace.data(), trace.size(), 0xFF8FD0EF, 1.0f, false);
        dev.fill_rect(Rect{90, 0, 140, 100}, 0x40FFFFFF);
    };
    auto anew = [&] {
        auto fresh = create_offscreen_device(width, height);
        draw_trace(*fresh);
        return fresh->read_pixels();
    };
    draw_trace(*d);
    EXPECT_EQ(d->read_pixels(), anew());
    for (int x = 100; x < 104; ++x) trace[size_t(x)].y = 10.0f;  // a station comes up
    draw_trace(*d);
    EXPECT_EQ(d->read_pixels(), anew());
    ASSERT_FALSE(d->redrawn().empty());
    for (const Rect& r : d->redrawn()) EXPECT_TRUE(inside(r, Rect{0, 9, width, 82}));
    box_colour = 0xFF000040;
    draw_trace(*d);
    EXPECT_EQ(d->read_pixels(), anew());
}

// A spectrum's trace whose noise moves every frame, with one station standing still and one
// keyed, is drawn again in strips as high as the noise where that is all there is, not from
// the stations' peaks down across the whole width; the picture is what a fresh device draws.
TEST(RetainedDrawing, ANoisyTraceIsDrawnAgainInStripsOfItsOwnHeight) {
    constexpr int wide = 1024, high = 100;
    constexpr int station = 600;  // its point; the noise lies at rows 76 to 80
    // Drawn rightwards (a spectrum) and leftwards (the audio panel's, from its 0 Hz on).
    for (bool leftwards : {false, true}) {
        SCOPED_TRACE(leftwards ? "leftwards" : "rightwards");
        auto column = [&](int i) { return leftwards ? wide - 1 - i : i; };
        auto d = create_offscreen_device(wide, high, true);
        std::vector<PointF> trace(15 * 64 + 1);  // a last strip of one segment more
        std::uint32_t seed = 1;
        auto noise = [&] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 24) / 64.0f;  // [0, 4) px
        };
        bool keyed = false;  // a second station, keyed, whose top ends where a strip does
        auto move = [&] {
            for (size_t i = 0; i < trace.size(); ++i)
                trace[i] = {float(column(int(i))), 80.0f - noise()};
            for (int i = station - 3; i <= station + 3; ++i) trace[size_t(i)].y = 10.0f;
            keyed = !keyed;
            if (keyed)
                for (int i = 250; i < 256; ++i) trace[size_t(i)].y = 15.0f;
        };
        auto draw_trace = [&](Device& dev) {
            dev.clear(0xFF000000);
            for (float y : {20.0f, 50.0f, 78.0f}) {
                const PointF grid[2] = {{0, y}, {wide - 1.0f, y}};
                dev.draw_polyline(grid, 2, 0xFF008000, 1.0f, false);
            }
            dev.draw_polyline(trace.data(), trace.size(), 0x80FFFFFF, 1.0f, false);
            dev.fill_rect(Rect{500, 60, 700, 90}, 0x40FFFF00);  // a pass band over it
        };
        auto anew = [&] {
            auto fresh = create_offscreen_device(wide, high);
            draw_trace(*fresh);
            return fresh->read_pixels();
        };
        // The columns the stations' strips may take, with a strip on each side.
        auto near = [&](const Rect& r, int from, int to) {
            const int a = std::min(column(from), column(to)),
                      b = std::max(column(from), column(to));
            return r.right > a && r.left <= b;
        };
        move();
        draw_trace(*d);
        d->read_pixels();
        for (int frame = 0; frame < 3; ++frame) {
            move();
            draw_trace(*d);
            ASSERT_EQ(d->read_pixels(), anew()) << "frame " << frame;
            long area = 0;
            for (const Rect& r : d->redrawn()) {
                area += long(r.width()) * r.height();
                if (!near(r, station - 70, station + 70) && !near(r, 180, 330))
                    EXPECT_TRUE(inside(r, Rect{0, 75, wide, 82})) << r.left << " " << r.top;
            }
            EXPECT_LT(area, long(wide) * 72 / 3);  // a third of the trace's own bounds
        }
    }
}

// A trace that reaches a pixel past its panel (a level held at the panel's edge) draws the
// panel's rectangle again from the panel's own clear, not from the calls under it (a
// dialog's many controls), and the strips past the panel from what lies there; the picture
// is what a fresh device draws.
TEST(RetainedDrawing, APanelIsDrawnAgainFromItsOwnClear) {
    const Rect panel{50, 20, 150, 80};
    float level = 40;
    auto draw_panel = [&](Device& dev) {
        dev.clear(0xFF102030);
        for (int k = 0; k < 40; ++k)  // blended controls under and around the panel
            dev.fill_rect(rect_xywh(5 * k, 10 + k % 7, 30, 75), 0x40FFFFFF);
        dev.clear_rect(panel, 0xFF000000);
        const PointF trace[4] = {{50, level}, {100, 80}, {120, level + 10}, {150, level + 20}};
        dev.draw_polyline(trace, 4, 0xFFFFFFFF, 1.0f, false);
    };
    auto d = create_offscreen_device(width, height, true);
    draw_panel(*d);
    d->read_pixels();
    level = 30;
    draw_panel(*d);
    const std::vector<Colour> got = d->read_pixels();
    auto fresh = create_offscreen_device(width, height);
    draw_panel(*fresh);
    EXPECT_EQ(got, fresh->read_pixels());
    // The panel's clear and the trace over it (about twice the panel's 5000 pixels drawn
    // again), and the strips one pixel wide past it; not the 26 controls under the panel.
    EXPECT_LT(static_cast<SdlDevice&>(*d).replayed_area(), 3 * 5151);
}
