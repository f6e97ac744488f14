// The station's settings in tolvan.conf: read back as written, defaults when absent, and a
// bad value named with its line while the other settings are taken.
#include "station/station_settings.h"

#include <gtest/gtest.h>

namespace {

// Wraps the given lines, in order, as a settings file; tests index them from 0, while problems
// count lines from 1.
more_settings file_of(std::vector<std::string> lines) {
    more_settings s;
    s.lines = std::move(lines);
    return s;
}

// The first read has none of the station's keys, so it shows the defaults; then every field is set
// away from its default, written into a file and read back.
TEST(StationSettings, DefaultsWithoutKeysAndRoundTrip) {
    std::vector<settings_problem> problems;
    const station_settings d = read_station_settings(file_of({"latency = lowest"}), problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(d.server_on);
    EXPECT_EQ(d.server_port, 7356);
    EXPECT_EQ(d.server_address, "127.0.0.1");
    EXPECT_EQ(d.role, link_role::off);

    station_settings st;
    st.server_on = false;
    st.server_port = 4533;
    st.server_address = "0.0.0.0";
    st.role = link_role::follow;
    st.rig_model = 2;
    st.rig_device = "localhost:4532";
    st.rig_speed = 38400;
    st.if_offset_hz = -12000;
    st.flip = true;
    more_settings s = file_of({"latency = lowest", "some_newer_key = 1"});
    write_station_settings(s, st);
    // The same problems vector is reused; the check below relies on the first read having left it
    // empty.
    const station_settings back = read_station_settings(s, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_FALSE(back.server_on);
    EXPECT_EQ(back.server_port, 4533);
    EXPECT_EQ(back.server_address, "0.0.0.0");
    EXPECT_EQ(back.role, link_role::follow);
    EXPECT_EQ(back.rig_model, 2);
    EXPECT_EQ(back.rig_device, "localhost:4532");
    EXPECT_EQ(back.rig_speed, 38400);
    EXPECT_EQ(back.if_offset_hz, -12000);
    EXPECT_TRUE(back.flip);
    EXPECT_EQ(s.lines[0], "latency = lowest");
    EXPECT_EQ(s.lines[1], "some_newer_key = 1");
}

TEST(StationSettings, BadValuesAreNamedAndLeftAtDefault) {
    std::vector<settings_problem> problems;
    const station_settings st = read_station_settings(
        file_of({"rig_server = maybe", "rig_server_port = 70000", "rig_link = follow",
                 "rig_if_offset = 12k", "rig_model = 2"}),
        problems);
    // Of the five lines, only 1, 2 and 4 hold bad values; "rig_link = follow" and "rig_model = 2"
    // are good.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].line, 1);
    EXPECT_NE(problems[0].what.find("\"maybe\""), std::string::npos) << problems[0].what;
    EXPECT_EQ(problems[1].line, 2);
    EXPECT_EQ(problems[2].line, 4);
    // Each rejected line leaves its field at the default seen in the first test: server on, port
    // 7356, offset 0.
    EXPECT_TRUE(st.server_on);
    EXPECT_EQ(st.server_port, 7356);
    EXPECT_EQ(st.if_offset_hz, 0);
    EXPECT_EQ(st.role, link_role::follow);  // the good lines are taken
    EXPECT_EQ(st.rig_model, 2);
}

}  // namespace
