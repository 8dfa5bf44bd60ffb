// SPDX-License-Identifier: MIT
#include "tool/commands.h"

#include <cstdio>

namespace {

// The table's order is the order of `--help`. Commands sharing a first word form a group, and they
// must be adjacent: `Entries` merges only a group member that follows its group's entry.
const Command* const commands[] = {
    &infoCommand,          &checkCommand, &renderCommand,      &balanceCommand,     &generateCommand,
    &heightsExportCommand, &heightsImportCommand, &diffCommand, &tiledExportCommand, &tiledImportCommand,
};

const char summary[] =
    "Looks at a \".map\" file of the map editor without opening the editor.\n"
    "A map file named - is read from standard input; map files may also be\n"
    "pipes or other files that can be read from start to end. Each option is\n"
    "given at most once.\n";

const char statuses[] =
    "Exit status: 0 done (check: no fault; diff: the maps are the same), 1 a map\n"
    "cannot be loaded, check found faults, generate cannot place the sites\n"
    "fairly, balance was given more than 255 landing sites, heights or tiled\n"
    "import cannot use its input, or diff found differences; 2 a wrong command\n"
    "line; 3 a picture, a map file or the output cannot be written (diff: also\n"
    "a map that cannot be read); 128 + the signal's number when interrupted.\n";

// With no space, `find` gives npos, and the whole name is the first word.
std::string FirstWord(const char* name) {
    const std::string text = name;
    return text.substr(0, text.find(' '));
}

// The commands `word` names: one command, or every command of a group.
std::vector<const Command*> CommandsNamed(const std::string& word) {
    std::vector<const Command*> found;
    for (const Command* c : commands) {
        if (FirstWord(c->name) == word) found.push_back(c);
    }
    return found;
}

// A group's commands shown as one: their usages joined by " | ", their
// descriptions one after the other.
struct Entry {
    std::string name;
    std::string usage;
    std::string description;
};

// A command's description and the help of the shared options it takes.
std::string DescriptionOf(const Command& command) {
    std::string text = command.description;
    for (const OptionRule& option : command.options)
        if (option.help != nullptr) text += "\n" + std::string(option.help);
    return text;
}

Entry EntryOf(const std::vector<const Command*>& group) {
    // A single command keeps its full name. A group is named by its first word alone.
    if (group.size() == 1) return Entry{group[0]->name, group[0]->usage, DescriptionOf(*group[0])};
    Entry entry{FirstWord(group.front()->name), "", ""};
    for (const Command* c : group) {
        const std::string name = c->name;
        // For "heights export" under the entry "heights", `rest` is "export ", so the usage
        // becomes "export FILE | import ...". The size test guards a command named exactly like
        // its group word.
        const std::string rest = name.size() > entry.name.size() ? name.substr(entry.name.size() + 1) + " " : "";
        entry.usage += (entry.usage.empty() ? "" : " | ") + rest + c->usage;
        entry.description += (entry.description.empty() ? "" : "\n") + DescriptionOf(*c);
    }
    return entry;
}

// Each line of `text` indented by `indent` spaces.
std::string Indented(const std::string& text, int indent) {
    std::string out(size_t(indent), ' ');
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // A newline gets an indent only if more text follows, so a trailing newline leaves no
        // spaces behind.
        if (text[i] == '\n' && i + 1 < text.size()) out.append(size_t(indent), ' ');
    }
    return out + "\n";
}

// "Usage: mapeditor-tool NAME USAGE", a usage too wide for a terminal going on
// under its arguments.
std::string UsageLines(const Entry& entry, bool first) {
    std::string text;
    // Later lines start with seven spaces, lining up under the text after "Usage: ".
    std::string line = std::string(first ? "Usage: " : "       ") + "mapeditor-tool " + entry.name + " ";
    const std::string hanging(line.size(), ' ');
    std::string usage = entry.usage;
    // The usage is cut at spaces until the line fits in 80 columns.
    while (line.size() + usage.size() > 80) {
        // The last space before the edge outside any [option group].
        size_t cut = std::string::npos;
        int depth = 0;
        // Counting bracket depth keeps an option group such as "[--grid N]" on one line.
        for (size_t i = 0; i < usage.size() && line.size() + i <= 80; ++i) {
            if (usage[i] == '[') ++depth;
            if (usage[i] == ']') --depth;
            if (usage[i] == ' ' && depth == 0) cut = i;
        }
        // If no cut point exists, the line is left longer than 80 columns rather than looping
        // forever.
        if (cut == std::string::npos) break;
        text += line + usage.substr(0, cut) + "\n";
        line = hanging;
        usage = usage.substr(cut + 1);
    }
    return text + line + usage + "\n";
}

// "  name    description...": descriptions start in column 10; a longer name
// stands on its own line.
std::string DescriptionLines(const Entry& entry) {
    const size_t indent = 10;
    const std::string name = "  " + entry.name;
    // "  info" is 6 long, and 6 + 2 <= 10, so it is padded to column 10. "  generate" is 10 long,
    // so it stands alone and the description starts on the next line.
    std::string text = name.size() + 2 <= indent ? name + std::string(indent - name.size(), ' ')
                                                 : name + "\n" + std::string(indent, ' ');
    // `Indented` indents the first line too. `substr` drops those spaces, because the name part
    // already reaches column 10.
    return text + Indented(entry.description, int(indent)).substr(indent);
}

// The entries of the table, a group as one, in the table's order.
std::vector<Entry> Entries() {
    std::vector<Entry> entries;
    for (const Command* c : commands) {
        // Once a group's first member has produced the merged entry, its later members are
        // skipped.
        if (!entries.empty() && entries.back().name == FirstWord(c->name)) continue;
        entries.push_back(EntryOf(CommandsNamed(FirstWord(c->name))));
    }
    return entries;
}

std::string CommandHelp(const std::vector<const Command*>& group) {
    const Entry entry = EntryOf(group);
    return UsageLines(entry, true) + "\n" + DescriptionLines(entry) + "\n" + statuses;
}

bool AsksForHelp(const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        // After "--", a "--help" is a word, for example a file named that way, not a request for
        // help.
        if (word == "--") return false;
        if (word == "--help" || word == "-h") return true;
    }
    return false;
}

int PrintHelp(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return exitDone;
}

}  // namespace

std::string HelpText() {
    std::string text;
    bool first = true;
    const std::vector<Entry> entries = Entries();
    for (const Entry& entry : entries) {
        text += UsageLines(entry, first);
        first = false;
    }
    text += "       mapeditor-tool --help\n";
    text += "       mapeditor-tool --version\n\n";
    text += summary;
    text += "\n";
    for (const Entry& entry : entries) text += DescriptionLines(entry);
    text += "\n";
    text += statuses;
    return text;
}

int RunTool(const std::vector<std::string>& words) {
    if (words.empty() || words[0].empty()) return UsageError("no command given");
    const std::string& name = words[0];
    if (name == "--version") {
        std::puts("mapeditor-tool " MAPEDITOR_VERSION);
        return exitDone;
    }
    std::vector<const Command*> group = CommandsNamed(name);
    // A name starting with '-' is never treated as a command. So "--help" first gives the full
    // help, while "--foo" is reported as an unknown option.
    if (group.empty() || name[0] == '-') {
        if (AsksForHelp(words)) return PrintHelp(HelpText());
        return UsageError((name[0] == '-' ? "unknown option " : "unknown command ") + name);
    }
    size_t used = 1;
    // The name is a group word when the table has no command named exactly that.
    const bool grouped = std::string(group.front()->name) != name;
    if (grouped) {
        // A group's second word picks the command; alone, it asks for one.
        const Command* picked = nullptr;
        for (const Command* c : group) {
            if (words.size() > 1 && std::string(c->name) == name + " " + words[1]) picked = c;
        }
        if (picked == nullptr) {
            if (AsksForHelp(words)) return PrintHelp(CommandHelp(group));
            std::string choices;
            for (const Command* c : group) {
                const std::string second = std::string(c->name).substr(name.size() + 1);
                // The choices are joined as "a or b" for two, or "a, b or c" for three.
                choices += choices.empty() ? second : (c == group.back() ? " or " : ", ") + second;
            }
            const bool named = words.size() > 1 && !words[1].empty();
            return UsageError(name + " needs " + choices + (named ? ", not " + words[1] : ""));
        }
        group = {picked};
        used = 2;
    }
    const std::vector<std::string> rest(words.begin() + long(used), words.end());
    // `--help` after a command shows only that command's usage, description and the exit statuses.
    if (AsksForHelp(rest)) return PrintHelp(CommandHelp(group));
    Arguments args;
    std::string error;
    const Command& command = *group.front();
    // File names are checked only after the options are parsed, because they may come from option
    // values. The command runs only if both steps pass.
    if (!ParseArguments(rest, command.options, args, error) ||
        !CheckCommandFiles(command.name, command.files, args, error))
        return UsageError(error);
    return command.run(args);
}
