// The receiver's picture on a device that keeps it between frames: the grid, the scales
// and the readouts are drawn again only when what they show changes, and the picture is
// the one drawn anew.
#include "display_fixture.h"
#include "gui/draw_list.h"

namespace {

class RetainedFrameTest : public DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        use_device(gui::create_offscreen_device(1024, 480, true));
    }
    void use_device(std::unique_ptr<gui::Device> d) {
        device_lost(nullptr);
        device_destroyed(nullptr);
        device = std::move(d);
        ASSERT_EQ(device_created(device.get(), &device->back_buffer_desc(), nullptr),
                  gui::status_ok);
        ASSERT_EQ(device_reset(device.get(), &device->back_buffer_desc(), nullptr), gui::status_ok);
    }
    // Every rectangle drawn again lies in `r`.
    bool redrawn_inside(const gui::Rect& r) const {
        for (const gui::Rect& d : device->redrawn())
            if (gui::rect_intersection(d, r) != d) return false;
        return true;
    }
    bool redrawn_touches(const gui::Rect& r) const {
        for (const gui::Rect& d : device->redrawn())
            if (!gui::rect_intersection(d, r).empty()) return true;
        return false;
    }
};

const gui::Rect spectrum_area{0, 0, 1024, 300};  // the trace, its grid and the pass band
const gui::Rect frequency_labels{0, 290, 1024, 310};

}  // namespace

TEST_F(RetainedFrameTest, StaticLayersAreDrawnAgainOnlyWhenTheyChange) {
    select_mode(5, 2048);  // USB at 96 kHz
    sound.stream_open = 1;
    publish(-40.0, [](spectrum_block& b) { b.display_db[2800] = 30.0; });
    frame();
    ASSERT_EQ(device->redrawn().size(), 1u);  // the first frame whole
    frame();
    EXPECT_TRUE(device->redrawn().empty()) << "an unchanged frame drawn again";

    // A new spectrum: the trace's area, not the scales under it.
    publish(-40.0, [](spectrum_block& b) { b.display_db[2800] = 10.0; });
    frame();
    ASSERT_FALSE(device->redrawn().empty());
    EXPECT_TRUE(redrawn_inside(spectrum_area));
    EXPECT_FALSE(redrawn_touches(frequency_labels));

    // Another rate: the frequency scale's labels change and are drawn again.
    select_mode(1, 2048);  // USB at 48 kHz
    frame();
    EXPECT_TRUE(redrawn_touches(frequency_labels));
    const std::vector<gui::Colour> kept = pixels;
    frame();
    EXPECT_TRUE(device->redrawn().empty());

    // What it shows is what a device drawing every frame whole shows.
    use_device(gui::create_offscreen_device(1024, 480));
    frame();
    EXPECT_EQ(kept, pixels);
}

// With the waterfall on, a new spectrum draws again the trace's half and the waterfall's
// rows, as two rectangles: the trace's never reaches into the waterfall, whose rows cover
// their rectangle whole (nothing under them is drawn).
TEST_F(RetainedFrameTest, TheWaterfallIsARectangleOfItsOwn) {
    select_mode(5, 2048);
    sound.stream_open = 1;
    rx.waterfall.on = true;
    publish_station(30.0);
    frame();
    publish_station(20.0);
    frame();
    const gui::Rect rows{0, waterfall_top_y, 1024, waterfall_top_y + waterfall_rows};
    bool apart = false;
    for (const gui::Rect& r : device->redrawn()) {
        apart = apart || r == rows;
        EXPECT_TRUE(r == rows || gui::rect_intersection(r, rows).empty())
            << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }
    EXPECT_TRUE(apart);
}
