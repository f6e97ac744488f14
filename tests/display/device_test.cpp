// The device life cycle: what survives a lost/reset pair and what a re-creation rebuilds.
#include "display_fixture.h"

using namespace gui;

namespace {

using DeviceTest = DisplayTest;

// Copies out each grid line's points so the snapshot outlives the device loss that follows and can
// be compared after a rebuild.
std::vector<std::vector<PointF>> points_of(const LineList& lines) {
    std::vector<std::vector<PointF>> out;
    for (const line_record& r : lines.lines()) out.push_back(r.points);
    return out;
}

// Compares exactly, line by line and point by point; a different line count or point count in any
// line makes the lists differ.
bool same(const std::vector<std::vector<PointF>>& a, const std::vector<std::vector<PointF>>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (size_t j = 0; j < a[i].size(); ++j)
            if (a[i][j].x != b[i][j].x || a[i][j].y != b[i][j].y) return false;
    }
    return true;
}

TEST_F(DeviceTest, LostAndResetKeepTheGridAndTheScales) {
    // Every bin at -1000 dB puts the spectrum on the bottom line, so the frame draws little beyond
    // grid, scales and frame lines.
    publish(-1000);
    frame();
    const auto grid = points_of(screen().grid_lines);
    const scale_geometry before = screen().scales;
    ASSERT_GT(grid.size(), 30u);
    device_lost(nullptr);
    EXPECT_EQ(screen().scale_picture, nullptr);
    EXPECT_EQ(screen().frame_lines.size(), 4u);  // traces, box and needle stay listed
    // The reset must rebuild the same grid and all 20 scale label positions and texts as before
    // the loss.
    ASSERT_EQ(device_reset(device.get(), nullptr, nullptr), status_ok);
    EXPECT_TRUE(same(points_of(screen().grid_lines), grid));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(screen().scales.label_x[i], before.label_x[i]);
        EXPECT_STREQ(screen().scales.scale_labels[i], before.scale_labels[i]);
    }
    frame();
    EXPECT_EQ(at(893, 48), 0xFFFFFFu);  // the scale picture is back: S1 tick at x 893..894
}

TEST_F(DeviceTest, RecreationRebuildsTheGridAndDropsTheMarker) {
    publish(-1000);
    controls.marker.push_back({{0, 100}, {1023, 100}, 0xFFFFFF00});
    // The marker is set up as the panel would leave it, so the first frame draws it in yellow
    // across row 100.
    controls.marker_serial = 1;  // as a right click sets it
    controls.marker_on = 1;
    frame();
    EXPECT_EQ(screen().marker_lines.size(), 1u);
    EXPECT_EQ(at(600, 100), 0xFFFF00u);
    const auto grid = points_of(screen().grid_lines);
    device_lost(nullptr);
    // Unlike a loss, destruction also empties the grid and drops the font, so both must come back
    // through creation followed by reset.
    device_destroyed(nullptr);
    EXPECT_EQ(screen().grid_lines.size(), 0u);
    EXPECT_EQ(screen().text_font, nullptr);
    ASSERT_EQ(device_created(device.get(), nullptr, nullptr), status_ok);
    ASSERT_EQ(device_reset(device.get(), nullptr, nullptr), status_ok);
    EXPECT_TRUE(same(points_of(screen().grid_lines), grid));
    EXPECT_EQ(screen().scale_picture_rect, (Rect{890, 30, 1009, 66}));
    frame();
    EXPECT_EQ(screen().marker_lines.size(), 0u);
    EXPECT_NE(at(600, 100), 0xFFFF00u);
}

// Default caps are accepted; without post-pixel-shader blending the device is refused, and without
// hardware transform and lighting the settings fall back to software vertex processing.
TEST(DeviceAcceptance, BlendingAndVertexProcessing) {
    DeviceCaps caps;
    EXPECT_TRUE(
        is_device_acceptable(&caps, PixelFormat::x8r8g8b8, PixelFormat::x8r8g8b8, true, nullptr));
    caps.post_pixel_shader_blending = false;
    EXPECT_FALSE(
        is_device_acceptable(&caps, PixelFormat::x8r8g8b8, PixelFormat::x8r8g8b8, true, nullptr));
    DeviceSettings settings;
    caps.hardware_transform_and_lighting = false;
    EXPECT_TRUE(modify_device_settings(&settings, &caps, nullptr));
    EXPECT_EQ(settings.vertex_processing, VertexProcessing::software);
}

}  // namespace
