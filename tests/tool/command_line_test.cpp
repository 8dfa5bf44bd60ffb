// SPDX-License-Identifier: MIT
#include "tool/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TypeableInEditorTest, OnlyWhatTheFileNamePromptTakes) {
    const std::string longest = std::string(58, 'a') + ".map";  // 62 characters
    const struct {
        std::string name;
        bool typeable;
    } cases[] = {
        {"island.map", true},
        {"v2.0.map", true},
        {"island", true},
        {"maps/Old_Ones/island.map", true},  // the editor works in one folder: only the name counts
        {longest, true},
        {"b" + longest, false},
        {"Big.map", false},
        {"my_map.map", false},
        {"my map.map", false},
        {"caf\xc3\xa9.map", false},
        {"maps/", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TypeableInEditor(c.name), c.typeable) << c.name;
}

}  // namespace
