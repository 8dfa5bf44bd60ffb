// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "analysis/append_formatted.h"

namespace {

// Appending keeps the text already there, and an empty %s adds nothing. Formatted handles %d, %ld
// and %.1f (12.34 becomes 12.3), and %% gives a single %.
TEST(AppendFormatted, AppendsAfterWhatIsThereAndFormattedStandsAlone) {
    std::string out = "File: ";
    AppendFormatted(out, "%s, %d x %d", "a.map", 64, 32);
    EXPECT_EQ(out, "File: a.map, 64 x 32");
    AppendFormatted(out, "%s", "");
    EXPECT_EQ(out, "File: a.map, 64 x 32");
    EXPECT_EQ(Formatted("level %d covers %ld cells, %.1f%%", -3, 12L, 12.34), "level -3 covers 12 cells, 12.3%");
    EXPECT_EQ(Formatted("%s", ""), "");
}

// The generator's messages name whatever went wrong last; none is cut short.
TEST(AppendFormatted, LongTextComesOutWhole) {
    // With 5000 characters of reason, both Formatted and AppendFormatted must return every
    // character and the closing full stop.
    const std::string reason(5000, 'x');
    const std::string whole = "in the last of 300 tries " + reason + ".";
    EXPECT_EQ(Formatted("in the last of %d tries %s.", 300, reason.c_str()), whole);
    std::string out = "why: ";
    AppendFormatted(out, "in the last of %d tries %s.", 300, reason.c_str());
    EXPECT_EQ(out, "why: " + whole);
}

}  // namespace
