// SPDX-License-Identifier: MIT
// A private folder for the files of one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Each test gets a fresh folder under /tmp in SetUp, and TearDown removes it with all its
// contents; Path joins names onto it.
class FileTest : public testing::Test {
public:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so dir is copied from the array only
        // after it succeeds.
        char templ[] = "/tmp/mapeditor-test.XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
    }
    void TearDown() override {
        // Quoted so the shell takes the path as one word.
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    void Write(const std::string& path, const std::string& text) const {
        std::ofstream out(path, std::ios::binary);
        out << text;
        ASSERT_TRUE(out.good());
    }
    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The names in the folder, or in its subfolder `sub`, hidden ones too.
    std::vector<std::string> Entries(const std::string& sub = "") const {
        std::vector<std::string> names;
        // An empty sub lists dir itself, and a folder that cannot be opened gives an empty list.
        DIR* d = opendir(sub.empty() ? dir.c_str() : Path(sub).c_str());
        if (d == nullptr) return names;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
        // Sorted because readdir returns names in no set order, so results compare with fixed
        // lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir;
};

