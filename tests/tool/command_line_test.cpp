// SPDX-License-Identifier: MIT
#include "tool/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Only the name part is judged: the cases accept lowercase letters, digits and dots up to 62
// characters, and refuse uppercase, underscores, spaces, non-ASCII bytes, an empty name after a
// slash and an empty string.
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

// Command lines as a command with --grid (a flag) and --assets (a value) sees
// them: the words in order, the options by name, or the reason for refusing.
TEST(ParseArgumentsTest, WordsOptionsAndRefusals) {
    // --grid takes no value and --assets takes one; any other option is unknown.
    const std::vector<OptionRule> known = {{"--grid", false}, {"--assets", true}};
    using Options = std::map<std::string, std::string>;
    const struct {
        std::vector<std::string> given;
        std::vector<std::string> words;
        Options options;
        std::string error;  // empty: accepted
    } cases[] = {
        {{}, {}, {}, ""},
        {{"a.map", "b.png"}, {"a.map", "b.png"}, {}, ""},
        {{"a.map", "--grid", "b.png"}, {"a.map", "b.png"}, {{"--grid", ""}}, ""},
        {{"--assets", "art", "a.map"}, {"a.map"}, {{"--assets", "art"}}, ""},
        {{"--assets=art", "a.map"}, {"a.map"}, {{"--assets", "art"}}, ""},
        {{"--assets", "--grid"}, {}, {{"--assets", "--grid"}}, ""},  // a value may look like an option
        {{"-", "out.png"}, {"-", "out.png"}, {}, ""},                  // standard input is a word
        {{"", "x"}, {"", "x"}, {}, ""},
        {{"--", "--grid", "-x"}, {"--grid", "-x"}, {}, ""},           // after --, everything is a word
        {{"a", "--", "--", "b"}, {"a", "--", "b"}, {}, ""},
        {{"--gird"}, {}, {}, "unknown option --gird"},
        {{"-g"}, {}, {}, "unknown option -g"},
        {{"--grid=yes"}, {}, {}, "--grid takes no value"},
        {{"a.map", "--assets"}, {}, {}, "--assets needs a value"},
        {{"--Grid"}, {}, {}, "unknown option --Grid"},
        {{"--unknown=1", "--grid=1"}, {}, {}, "unknown option --unknown"},  // the first fault is named
        {{"--grid", "a.map", "--grid"}, {}, {}, "--grid is given twice"},   // never the last one taken
        {{"--assets", "a", "--assets=b"}, {}, {}, "--assets is given twice"},
        {{"--grid", "--", "--grid"}, {"--grid"}, {{"--grid", ""}}, ""},     // a word after --
        {{"--assets=", "a.map"}, {}, {}, "--assets is given an empty value"},
        {{"--assets", ""}, {}, {}, "--assets is given an empty value"},
    };
    for (const auto& c : cases) {
        Arguments out;
        std::string error;
        // A line is accepted exactly when its expected error is empty, and the error text must
        // match in full.
        const bool accepted = ParseArguments(c.given, known, out, error);
        std::string line;
        // Each word is quoted in failure messages, so empty words and spaces stay visible.
        for (const std::string& word : c.given) line += "'" + word + "' ";
        EXPECT_EQ(accepted, c.error.empty()) << line;
        EXPECT_EQ(error, c.error) << line;
        // Words and options are compared only for accepted lines; a refusal leaves them unchecked.
        if (!accepted) continue;
        EXPECT_EQ(out.words, c.words) << line;
        EXPECT_EQ(out.options, c.options) << line;
    }
}

TEST(ParseArgumentsTest, OptionsAreReadByName) {
    Arguments args;
    std::string error;
    ASSERT_TRUE(ParseArguments({"--assets", "art", "x"}, {{"--grid", false}, {"--assets", true}}, args, error));
    // HasOption is true for --assets, given with a value, and false for --grid, which was never
    // given.
    EXPECT_TRUE(HasOption(args, "--assets"));
    EXPECT_FALSE(HasOption(args, "--grid"));
    // OptionValue gives the option's value when given and the fallback otherwise.
    EXPECT_EQ(OptionValue(args, "--assets", "default"), "art");
    EXPECT_EQ(OptionValue(args, "--grid", "default"), "default");
}

// The range is -3 to 100 inclusive: the cases accept both ends and refuse one past each.
TEST(ParseWholeNumberTest, OnlyWholeNumbersInRange) {
    const struct {
        std::string text;
        bool accepted;
        long value;
    } cases[] = {
        {"0", true, 0},     {"42", true, 42},   {"+7", true, 7},     {"-3", true, -3},   {"007", true, 7},
        {"100", true, 100}, {"101", false, 0},  {"-4", false, 0},    {"", false, 0},     {"-", false, 0},
        {"+", false, 0},    {"4.0", false, 0},  {"4 ", false, 0},    {" 4", false, 0},   {"1e2", false, 0},
        {"0x10", false, 0}, {"--3", false, 0},  {"99999999999999999999", false, 0},  // beyond long: refused, not wrapped
    };
    for (const auto& c : cases) {
        // -1234 lies outside the range, so the expected value shows a refused text leaves the
        // output untouched.
        long value = -1234;
        EXPECT_EQ(ParseWholeNumber(c.text, -3, 100, value), c.accepted) << "'" << c.text << "'";
        EXPECT_EQ(value, c.accepted ? c.value : -1234) << "'" << c.text << "'";
    }
}

}  // namespace
