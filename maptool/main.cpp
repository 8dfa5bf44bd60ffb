// maptool: looks at ".map" files without the editor's display: reports on
// them, checks them and draws them into PNG pictures.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "map/safe_file.h"
#include "maptool/command_line.h"
#include "maptool/subcommands.h"

namespace {

const Subcommand* const subcommands[] = {
    &infoCommand,
    &checkCommand,
    &renderCommand,
    &balanceCommand,
    &generateCommand,
    &heightsCommand,
    &diffCommand,
};

const char summary[] =
    "Looks at a \".map\" file of the map editor without opening the editor.\n"
    "A map file named - is read from standard input; map files may also be\n"
    "pipes or other files that can be read from start to end.\n";

const char statuses[] =
    "Exit status: 0 done (check: no fault; diff: the maps are the same), 1 a map\n"
    "cannot be loaded, check found faults, generate cannot place the sites\n"
    "fairly, heights import cannot use the picture, or diff found differences;\n"
    "2 a wrong command line; 3 a picture, a map file or the output cannot be\n"
    "written (diff: also a map that cannot be read); 128 + the signal's number\n"
    "when interrupted.\n";

// Each line of `text` indented by `indent` spaces.
std::string Indented(const char* text, int indent) {
    std::string out(size_t(indent), ' ');
    for (const char* c = text; *c; ++c) {
        out += *c;
        if (*c == '\n' && c[1] != '\0') out.append(size_t(indent), ' ');
    }
    return out + "\n";
}

std::string HelpText() {
    std::string text;
    bool first = true;
    for (const Subcommand* s : subcommands) {
        // A usage too wide for a terminal goes on under its arguments.
        std::string line = std::string(first ? "Usage: " : "       ") + "maptool " + s->name + " ";
        const std::string hanging(line.size(), ' ');
        std::string usage = s->usage;
        while (line.size() + usage.size() > 80) {
            // The last space before the edge outside any [option group].
            size_t cut = std::string::npos;
            int depth = 0;
            for (size_t i = 0; i < usage.size() && line.size() + i <= 80; ++i) {
                if (usage[i] == '[') ++depth;
                if (usage[i] == ']') --depth;
                if (usage[i] == ' ' && depth == 0) cut = i;
            }
            if (cut == std::string::npos) break;
            text += line + usage.substr(0, cut) + "\n";
            line = hanging;
            usage = usage.substr(cut + 1);
        }
        text += line + usage + "\n";
        first = false;
    }
    text += "       maptool --help\n";
    text += "       maptool --version\n\n";
    text += summary;
    text += "\n";
    // Descriptions start in column 10; a longer name stands on its own line.
    const size_t indent = 10;
    for (const Subcommand* s : subcommands) {
        const std::string name = std::string("  ") + s->name;
        text += name.size() + 2 <= indent ? name + std::string(indent - name.size(), ' ')
                                          : name + "\n" + std::string(indent, ' ');
        text += Indented(s->description, int(indent)).substr(indent);
    }
    text += "\n";
    text += statuses;
    return text;
}

// Output that never reached its reader is a failure, not a success.
int FinishOutput(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        ReportError(std::string("cannot write the output: ") + std::strerror(errno ? errno : EIO));
        return status == exitDone ? exitNoOutput : status;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Installed before SDL starts, which then leaves them in place: an
    // interrupt must end a long render at once and leave no temporary file.
    RemoveTemporaryFilesOnSignals();
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) return UsageError("no command given");
    for (const std::string& word : words) {
        if (word == "--") break;
        if (word == "--help" || word == "-h") {
            std::fputs(HelpText().c_str(), stdout);
            return FinishOutput(exitDone);
        }
        if (word == "--version") {
            std::puts("maptool " MAPEDITOR_VERSION);
            return FinishOutput(exitDone);
        }
    }
    const std::string command = words[0];
    if (!command.empty() && command[0] == '-') return UsageError("unknown option " + command);
    for (const Subcommand* s : subcommands) {
        if (command == s->name) {
            words.erase(words.begin());
            return FinishOutput(s->run(words));
        }
    }
    return UsageError("unknown command " + command);
}
