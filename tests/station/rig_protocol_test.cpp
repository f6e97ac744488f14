// The line protocol: requests as clients write them, answers as Hamlib's clients read them.
#include "station/rig_protocol.h"

#include <gtest/gtest.h>

namespace {

// Commands come as one letter or as a backslash and a long name; a plain request has separator 0.
TEST(RigProtocol, ShortAndLongNamesWithTheirArguments) {
    rig_request q = parse_rig_line("F 7074000.5");
    EXPECT_EQ(q.command, rig_command::set_freq);
    ASSERT_EQ(q.args.size(), 1u);
    EXPECT_EQ(q.args[0], "7074000.5");
    EXPECT_TRUE(q.args_ok);
    EXPECT_EQ(q.separator, 0);

    // Runs of spaces and tabs split the arguments, and the trailing "\r" is dropped.
    q = parse_rig_line("\\set_mode  USB\t2400\r");
    EXPECT_EQ(q.command, rig_command::set_mode);
    ASSERT_EQ(q.args.size(), 2u);
    EXPECT_EQ(q.args[1], "2400");
    EXPECT_TRUE(parse_rig_line("M CW").args_ok);  // the passband may be left out

    EXPECT_EQ(parse_rig_line("\\dump_state").command, rig_command::dump_state);
    EXPECT_EQ(parse_rig_line("\\chk_vfo").command, rig_command::chk_vfo);
    EXPECT_EQ(parse_rig_line("q").command, rig_command::quit);
    // A line of nothing but blanks is empty, not unknown.
    EXPECT_EQ(parse_rig_line("   ").command, rig_command::empty);
    // A short name must be followed by a space before its argument.
    EXPECT_EQ(parse_rig_line("F7000000").command, rig_command::unknown);
    EXPECT_EQ(parse_rig_line("\\get_everything").command, rig_command::unknown);
    EXPECT_EQ(parse_rig_line("\\").command, rig_command::unknown);
    // Too few or too many arguments.
    EXPECT_FALSE(parse_rig_line("F").args_ok);
    // "f" takes no argument, and "M" takes at most two.
    EXPECT_FALSE(parse_rig_line("f 1").args_ok);
    EXPECT_FALSE(parse_rig_line("M USB 2400 7").args_ok);
}

// "+" gives the extended form: the command's name, then labelled fields each on its own line, then
// its code; ";" gives the same fields joined by ';' with a single line end.
TEST(RigProtocol, AnswersPlainAndExtended) {
    const rig_reply mode{{{"Mode", "USB"}, {"Passband", "2400"}}, rig_ok};
    EXPECT_EQ(format_reply(parse_rig_line("m"), mode), "USB\n2400\n");
    EXPECT_EQ(format_reply(parse_rig_line("+m"), mode),
              "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n");
    EXPECT_EQ(format_reply(parse_rig_line(";\\get_mode"), mode),
              "get_mode:;Mode: USB;Passband: 2400;RPRT 0\n");
    // A failed get gives only its code; a set gives its code.
    EXPECT_EQ(format_reply(parse_rig_line("m"), {{}, rig_erjcted}), "RPRT -9\n");
    EXPECT_EQ(format_reply(parse_rig_line("F 7000000"), {{}, rig_ok}), "RPRT 0\n");
    // An extended set answer repeats the command's name and its argument before the code.
    EXPECT_EQ(format_reply(parse_rig_line("+F 7000000"), {{}, rig_edom}),
              "set_freq: 7000000\nRPRT -17\n");
}

// The packet modes are read as their plain sidebands, and AM has no mode here.
TEST(RigProtocol, ModesByHamlibsNames) {
    EXPECT_EQ(rig_mode_of("CW"), rig_mode::cw);
    EXPECT_EQ(rig_mode_of("CWR"), rig_mode::cwr);
    EXPECT_EQ(rig_mode_of("PKTUSB"), rig_mode::usb);
    EXPECT_EQ(rig_mode_of("PKTLSB"), rig_mode::lsb);
    EXPECT_EQ(rig_mode_of("AM"), rig_mode::none);
    EXPECT_EQ(rig_mode_of("usb"), rig_mode::none);  // Hamlib's names are upper case
    // The name of each of the four modes maps back to the same mode.
    for (const rig_mode m : {rig_mode::cw, rig_mode::cwr, rig_mode::usb, rig_mode::lsb})
        EXPECT_EQ(rig_mode_of(rig_mode_name(m)), m);
}

}  // namespace
