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
    &heightsCommand,
    &diffCommand,
};

const char summary[] =
    "Looks at a \".map\" file of the map editor without opening the editor.\n"
    "A map file named - is read from standard input; map files may also be\n"
    "pipes or other files that can be read from start to end.\n";

const char statuses[] =
    "Exit status: 0 done (check: no fault), 1 the map cannot be loaded or has\n"
    "faults, 2 a wrong command line, 3 the picture cannot be made or the output\n"
    "cannot be written.\n";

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
        text += std::string(first ? "Usage: " : "       ") + "maptool " + s->name + " " + s->usage + "\n";
        first = false;
    }
    text += "       maptool --help\n\n";
    text += summary;
    text += "\n";
    for (const Subcommand* s : subcommands) {
        const std::string name = s->name;
        text += "  " + name + std::string(name.size() < 8 ? 8 - name.size() : 1, ' ');
        const std::string body = Indented(s->description, 10);
        text += body.substr(10);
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
