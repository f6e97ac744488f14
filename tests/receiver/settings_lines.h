#pragma once
// Reading back a settings file of the Parts' format as another program would: value lines
// in pairs after their names, every line ended by CR LF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

// The number of lines of the file, each checked for its CR; -1 when it cannot be read.
inline int count_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << path << " line " << n;
        ++n;
    }
    return in.eof() ? n : -1;
}

// The value line of pair n (1..24) of a settings file.
inline int value_of_pair(const std::string& path, int n) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (int i = 0; i < 2 * n && std::getline(in, line); ++i) {
    }
    return std::atoi(line.c_str());
}
