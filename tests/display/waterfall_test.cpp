// The waterfall: its colour maps, the levels it follows, its lines and spans, how it follows
// the oscillator and the rate, and how a device draws only the rows that are new; then in
// the display's own frame, over an off-screen device.
#include "display/waterfall.h"

#include <cmath>
#include <limits>

#include "display/screen_geometry.h"
#include "display_fixture.h"

using namespace gui;

namespace {

constexpr Colour black = 0xFF000000;

double lightness(Colour c) {  // a rough luma, 0..255
    return 0.299 * double(c >> 16 & 0xFF) + 0.587 * double(c >> 8 & 0xFF) +
           0.114 * double(c & 0xFF);
}

// A spectrum of `floor_dbm` everywhere and `station_dbm` at column `station`.
std::vector<double> band(double floor_dbm, int station = -1, double station_dbm = 0) {
    std::vector<double> v(waterfall_columns, floor_dbm);
    if (station >= 0) v[size_t(station)] = station_dbm;
    return v;
}

// The colour of picture row `row` (0 the top), column `c`.
Colour pixel(const RollingPicture& p, int row, int c) {
    return p.row((p.newest_slot() + row) % p.height())[c];
}

struct view {
    waterfall_view w;
    waterfall_settings s;
    uint32_t serial = 0;
    double now_s = 0;
    view() { waterfall_follow(w, waterfall_key(96000, false, false), 7000000, 93.75, 140); }
    bool take(const std::vector<double>& line, double dt_s = 0.04) {
        now_s += dt_s;
        return waterfall_take(w, s, line.data(), ++serial, now_s);
    }
};

}  // namespace

// The map's ends are its first and last colours; anything beyond is held at them; the grey
// map runs from black to white and the turbo one rises in lightness to its middle.
TEST(Waterfall, ColourMapEnds) {
    EXPECT_EQ(waterfall_colour(waterfall_colours::grey, 0.0), 0xFF000000u);
    EXPECT_EQ(waterfall_colour(waterfall_colours::grey, 1.0), 0xFFFFFFFFu);
    EXPECT_EQ(waterfall_colour(waterfall_colours::grey, -3.0), 0xFF000000u);
    EXPECT_EQ(waterfall_colour(waterfall_colours::grey, 7.0), 0xFFFFFFFFu);
    EXPECT_EQ(waterfall_colour(waterfall_colours::grey, NAN), 0xFF000000u);
    EXPECT_EQ(waterfall_colour(waterfall_colours::turbo, 0.0), 0xFF30123Bu);
    EXPECT_EQ(waterfall_colour(waterfall_colours::turbo, 1.0), 0xFF7A0403u);
    EXPECT_EQ(waterfall_colour(waterfall_colours::turbo, 2.0), 0xFF7A0403u);
    double last = -1;
    for (int k = 0; k < waterfall_colour_count; ++k) {
        const double t = k / double(waterfall_colour_count - 1);
        const double l = lightness(waterfall_colour(waterfall_colours::grey, t));
        EXPECT_GT(l, last);
        last = l;
        if (t <= 0.5) {
            EXPECT_LE(lightness(waterfall_colour(waterfall_colours::turbo, t)),
                      lightness(waterfall_colour(waterfall_colours::turbo, 0.5)) + 1e-9);
        }
    }
    // 256 colours: levels closer than a step share one.
    EXPECT_EQ(waterfall_colour(waterfall_colours::turbo, 0.5),
              waterfall_colour(waterfall_colours::turbo, 0.5 + 0.4 / 255));
}

// On a known noise floor the auto range puts the floor a little above the bottom colour and
// the strongest station near the top; a manual range is the user's two levels.
TEST(Waterfall, AutoRangeFollowsTheFloorAndTheStrongest) {
    view v;
    for (int k = 0; k < 125; ++k) v.take(band(-120.0, 300, -60.0));  // 5 s
    waterfall_levels l = waterfall_levels_now(v.w, v.s);
    EXPECT_NEAR(l.low_dbm, -125.0, 1e-9);
    EXPECT_NEAR(l.high_dbm, -57.0, 1e-9);
    const RollingPicture& p = *v.w.picture;
    EXPECT_EQ(pixel(p, 0, 10), waterfall_colour(waterfall_colours::turbo, 5.0 / 68.0));
    EXPECT_EQ(pixel(p, 0, 300), waterfall_colour(waterfall_colours::turbo, 65.0 / 68.0));
    // The floor rises by 10 dB: followed within seconds, not at once.
    v.take(band(-110.0, 300, -60.0));
    EXPECT_LT(waterfall_levels_now(v.w, v.s).low_dbm, -124.0);
    for (int k = 0; k < 125; ++k) v.take(band(-110.0, 300, -60.0));
    EXPECT_NEAR(waterfall_levels_now(v.w, v.s).low_dbm, -115.0, 0.1);
    // A quiet band keeps at least 40 dB between the ends.
    view quiet;
    for (int k = 0; k < 50; ++k) quiet.take(band(-120.0));
    l = waterfall_levels_now(quiet.w, quiet.s);
    EXPECT_NEAR(l.high_dbm - l.low_dbm, waterfall_least_span_db, 1e-9);
    // The strongest gone: let go over tens of seconds.
    for (int k = 0; k < 25; ++k) v.take(band(-110.0));
    EXPECT_GT(waterfall_levels_now(v.w, v.s).high_dbm, -65.0);
    EXPECT_LT(waterfall_levels_now(v.w, v.s).high_dbm, -58.0);
    v.s.auto_range = false;
    v.s.low_dbm = -100;
    v.s.high_dbm = -80;
    l = waterfall_levels_now(v.w, v.s);
    EXPECT_EQ(l.low_dbm, -100);
    EXPECT_EQ(l.high_dbm, -80);
}

// A band of noise alone, as the display sees it (a column the strongest of four bins, a
// line the peak of five spectra): its speckle stays in the map's lower half, also in the
// first lines, before any station set the top.
TEST(Waterfall, AQuietBandStaysDark) {
    view v;
    v.s.colours = waterfall_colours::grey;
    v.s.line_ms = 100;
    uint64_t state = 12345;
    auto uniform = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (double(state >> 11) + 0.5) / 9007199254740992.0;
    };
    std::vector<double> noise(waterfall_columns);
    while (v.w.lines < 140) {
        for (double& c : noise) {
            double strongest = 0;
            for (int bin = 0; bin < 4; ++bin) strongest = std::max(strongest, -std::log(uniform()));
            c = -120.0 + 10.0 * std::log10(strongest);
        }
        v.take(noise, 0.02);
    }
    double lightest = 0;
    for (int row = 0; row < 140; ++row)
        for (int c = 0; c < waterfall_columns; ++c)
            lightest = std::max(lightest, lightness(pixel(*v.w.picture, row, c)));
    EXPECT_LT(lightest, 128.0);
}

// A tone in digital silence (a file made by a program, a muted card): the silent columns
// (minus infinity) neither blank the line nor hide the tone, which takes the top colour.
TEST(Waterfall, DigitalSilenceKeepsTheStationSeen) {
    view v;
    std::vector<double> line = band(-std::numeric_limits<double>::infinity(), 640, -40.0);
    line[10] = std::numeric_limits<double>::quiet_NaN();
    for (int k = 0; k < 10; ++k) v.take(line);
    const RollingPicture& p = *v.w.picture;
    EXPECT_EQ(pixel(p, 0, 640), waterfall_colour(waterfall_colours::turbo, 1.0 - 3.0 / 218.0));
    EXPECT_EQ(pixel(p, 0, 300), waterfall_colour(waterfall_colours::turbo, 5.0 / 218.0));
    EXPECT_EQ(pixel(p, 0, 10), pixel(p, 0, 300));
}

// A line per new spectrum, the newest on top; a spectrum seen before makes none. With a
// span, one line per span on average, the peak or the average of the spectra in it.
TEST(Waterfall, LinesAndSpans) {
    view v;
    v.s.auto_range = false;
    v.s.low_dbm = -130;
    v.s.high_dbm = -30;
    v.s.colours = waterfall_colours::grey;
    EXPECT_TRUE(v.take(band(-130.0)));
    EXPECT_TRUE(v.take(band(-30.0)));
    EXPECT_FALSE(waterfall_take(v.w, v.s, band(-80.0).data(), v.serial, v.now_s));  // seen
    const RollingPicture& p = *v.w.picture;
    EXPECT_EQ(v.w.lines, 2u);
    EXPECT_EQ(pixel(p, 0, 5), 0xFFFFFFFFu);  // newest on top
    EXPECT_EQ(pixel(p, 1, 5), 0xFF000000u);

    for (const waterfall_hold hold : {waterfall_hold::peak, waterfall_hold::average}) {
        view s;
        s.s = v.s;
        s.s.hold = hold;
        s.s.line_ms = 1000;
        int lines = 0;
        // 25 spectra a second for 20 s, one of each second's at -30 dBm, the rest at -130.
        for (int k = 0; k < 500; ++k) lines += s.take(band(k % 25 == 3 ? -30.0 : -130.0));
        EXPECT_NEAR(lines, 20, 1);
        const double t = hold == waterfall_hold::peak ? 1.0 : 4.0 / 100.0;
        EXPECT_EQ(pixel(*s.w.picture, 0, 7), waterfall_colour(waterfall_colours::grey, t));
    }
}

// The oscillator moved up by 50 columns' worth: the rows move 50 columns left, a station
// keeping its frequency; a move of a whole width or more, or another rate, family or source,
// starts a new picture.
TEST(Waterfall, FollowsTheOscillatorAndStartsAnewOnAnotherAxis) {
    view v;
    for (int k = 0; k < 10; ++k) v.take(band(-120.0, 612, -60.0));
    const uint64_t key = waterfall_key(96000, false, false);
    const Colour station = pixel(*v.w.picture, 0, 612);
    waterfall_follow(v.w, key, 7000000 + 4688, 93.75, 140);
    EXPECT_EQ(pixel(*v.w.picture, 0, 562), station);
    EXPECT_NE(pixel(*v.w.picture, 0, 612), station);
    EXPECT_EQ(pixel(*v.w.picture, 0, 1023), black);  // uncovered
    // Moves smaller than a column add up rather than being lost.
    for (int k = 0; k < 4; ++k) waterfall_follow(v.w, key, 7004688 + 25 * (k + 1), 93.75, 140);
    EXPECT_EQ(pixel(*v.w.picture, 0, 561), station);
    waterfall_follow(v.w, key, 7104688, 93.75, 140);
    EXPECT_EQ(v.w.lines, 0u);
    EXPECT_EQ(pixel(*v.w.picture, 0, 561), black);
    for (int k = 0; k < 10; ++k) v.take(band(-120.0, 612, -60.0));
    for (const uint64_t other :
         {waterfall_key(48000, false, false), waterfall_key(96000, true, false),
          waterfall_key(96000, false, true)}) {
        v.take(band(-120.0, 612, -60.0));
        ASSERT_EQ(pixel(*v.w.picture, 0, 612), station);
        waterfall_follow(v.w, other, 7104688, 93.75, 140);
        EXPECT_EQ(pixel(*v.w.picture, 0, 612), black);
        EXPECT_EQ(v.w.lines, 0u);
        waterfall_follow(v.w, key, 7104688, 93.75, 140);
    }
    EXPECT_DOUBLE_EQ(waterfall_hz_per_column(96000, false), 93.75);
    EXPECT_DOUBLE_EQ(waterfall_hz_per_column(96000, true), 93.75 / 4);
}

// A device draws the newest row on top and sends only the rows pushed since its last draw:
// a slot changed in memory without a push does not show; a new picture (clear) is sent whole.
TEST(Waterfall, TheDeviceSendsOnlyNewRows) {
    const std::unique_ptr<Device> device = create_offscreen_device(64, 40);
    ASSERT_NE(device, nullptr);
    RollingPicture p(64, 8, black);
    auto push = [&](Colour c) {
        std::fill(p.next_row(), p.next_row() + 64, c);
        p.push_row();
    };
    auto draw = [&] {
        device->clear(0xFF123456);
        device->draw_rolling(p, 0, 10);
        return device->read_pixels();
    };
    for (int k = 1; k <= 11; ++k) push(0xFF000000u | Colour(k));  // wraps the ring
    std::vector<Colour> px = draw();
    for (int row = 0; row < 8; ++row) EXPECT_EQ(px[size_t(10 + row) * 64 + 5] & 0xFF, 11u - row);
    EXPECT_EQ(px[9 * 64 + 5] & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(px[18 * 64 + 5] & 0xFFFFFF, 0x123456u);
    // Row 3 (colour 8) changed behind the device's back: not sent, not shown.
    std::fill(const_cast<Colour*>(p.row((p.newest_slot() + 3) % 8)),
              const_cast<Colour*>(p.row((p.newest_slot() + 3) % 8)) + 64, 0xFFFF0000u);
    push(0xFF00000Cu);
    px = draw();
    EXPECT_EQ(px[10 * 64 + 5] & 0xFF, 12u);
    EXPECT_EQ(px[(10 + 4) * 64 + 5] & 0xFFFFFF, 8u);
    // A new picture is sent whole.
    p.clear(0xFF00FF00u);
    px = draw();
    for (int row = 0; row < 8; ++row) EXPECT_EQ(px[size_t(10 + row) * 64 + 5], 0xFF00FF00u);
}

// In the display's frame: off, the picture is the trace alone as it always was; on, the
// trace and its grid take the top half at 1 px per dB and the waterfall the rows below,
// a station's column lit on it.
TEST_F(DisplayTest, TheWaterfallUnderTheTrace) {
    select_mode(mode_usb96, 2048);
    sound.stream_open = 1;
    publish_station(30.0);
    frame();
    const std::vector<Colour> plain = pixels;
    EXPECT_EQ(at(700, 200 - 2 * 30), 0x8FD0EFu);  // the trace's peak at 2 px per dB
    rx.waterfall.on = true;
    for (int k = 0; k < 30; ++k) {
        publish_station(k % 10 < 5 ? 30.0 : -40.0);
        frame_update(device.get(), 0.04 * k, 0.0f, &ctx);
        ASSERT_TRUE(frame_render_picture(device.get()));
        draw_scale_texts(device.get());
        device->end_scene();
    }
    pixels = device->read_pixels();
    save("waterfall_on");
    EXPECT_EQ(screen().waterfall.lines, 30u);
    // The trace over the waterfall: the station's last line was keyed up, at -40 dB: y 140.
    EXPECT_EQ(at(700, 140), 0x8FD0EFu);
    // Rows from the top of the waterfall: the newest five key-up, then five key-down (the
    // floor's colour of a row as its line was made: the top end follows the station).
    auto floor = [&](int row) { return at(300, waterfall_top_y + row); };
    EXPECT_NE(floor(2), 0u);
    EXPECT_EQ(at(700, waterfall_top_y + 2), floor(2));
    EXPECT_NE(at(700, waterfall_top_y + 7), floor(7));
    EXPECT_EQ(at(701, waterfall_top_y + 7), floor(7));
    EXPECT_EQ(at(700, waterfall_top_y + 12), floor(12));
    // Below the lines made so far, nothing yet.
    EXPECT_EQ(at(300, waterfall_top_y + 35), 0u);
    // The grid's dB lines at half the spacing: the -70 dBm one at y 80, not 160.
    EXPECT_EQ(at(600, 80), plain[160 * 1024 + 600] & 0xFFFFFF);
    EXPECT_NE(at(600, 81), at(600, 80));
    // Off again: the picture is the one of before, pixel for pixel outside the readouts.
    rx.waterfall.on = false;
    publish_station(30.0);
    frame();
    int differ = 0;
    for (int y = 40; y < 280; ++y)
        for (int x = 0; x < 780; ++x)
            differ += (pixels[size_t(y) * 1024 + x] != plain[size_t(y) * 1024 + x]);
    EXPECT_EQ(differ, 0);
}

// With a span, from the first frame on: a line per 200 ms from frames 40 ms apart, one every
// five frames.
TEST_F(DisplayTest, TheWaterfallsSpanFromTheStart) {
    select_mode(mode_usb96, 2048);
    sound.stream_open = 1;
    rx.waterfall.on = true;
    rx.waterfall.line_ms = 200;
    for (uint32_t k = 0; k < 50; ++k) {
        publish(-40.0, [&](spectrum_block& b) { b.serial = k + 1; });
        frame_update(device.get(), 0.04 * k + 0.001, 0.0f, &ctx);
    }
    EXPECT_EQ(screen().waterfall.lines, 9u);  // the first a span after the first spectrum
}
