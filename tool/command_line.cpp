// SPDX-License-Identifier: MIT
#include "tool/command_line.h"

#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int UsageError(const std::string& why) {
    std::fprintf(stderr, "mapeditor-tool: %s\nTry 'mapeditor-tool --help'.\n", why.c_str());
    return exitUsage;
}

void ReportError(const std::string& what) { std::fprintf(stderr, "mapeditor-tool: %s\n", what.c_str()); }

// Options and words may be mixed in any order. For example, `a.map --grid 8 b.map` gives words
// {a.map, b.map} and options {--grid: 8}.
bool ParseArguments(const std::vector<std::string>& given, const std::vector<OptionRule>& known, Arguments& out,
                    std::string& error) {
    bool optionsEnded = false;
    for (size_t i = 0; i < given.size(); ++i) {
        const std::string& word = given[i];
        // "-" and the empty string are words rather than options. After "--", even "--help" is a
        // word.
        if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
            out.words.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // Without '=', `substr(0, npos)` keeps the whole word as the option's name.
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const OptionRule* rule = nullptr;
        for (const OptionRule& r : known) {
            if (name == r.name) rule = &r;
        }
        if (rule == nullptr) {
            error = "unknown option " + name;
            return false;
        }
        // A second value would silently replace the first.
        if (out.options.count(name) != 0) {
            error = name + " is given twice";
            return false;
        }
        if (!rule->takesValue) {
            if (equals != std::string::npos) {
                error = name + " takes no value";
                return false;
            }
            out.options[name] = "";
            continue;
        }
        // A value-taking option as the last word has nothing to take, as in `--grid` alone at the
        // end.
        if (equals == std::string::npos && i + 1 == given.size()) {
            error = name + " needs a value";
            return false;
        }
        // The following word is taken as the value even if it starts with '-'. So `--grid -3`
        // reads "-3" as the value.
        const std::string value = equals != std::string::npos ? word.substr(equals + 1) : given[++i];
        // No option means anything by an empty value, and no message should
        // show one as an empty word.
        if (value.empty()) {
            error = name + " is given an empty value";
            return false;
        }
        out.options[name] = value;
    }
    return true;
}

bool HasOption(const Arguments& args, const char* name) { return args.options.count(name) != 0; }

std::string OptionValue(const Arguments& args, const char* name, const std::string& fallback) {
    const auto found = args.options.find(name);
    return found == args.options.end() ? fallback : found->second;
}

bool EndsWith(const std::string& name, const char* ending) {
    const size_t n = std::strlen(ending);
    // The length must be strictly greater, so ".png" alone does not end in ".png". `strcasecmp`
    // makes "A.PNG" match ".png".
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, ending) == 0;
}

bool ParseWholeNumber(const std::string& text, long min, long max, long& value) {
    // At most 18 characters means at most 18 digits, below 10^18, before `strtol` sees the text.
    if (text.empty() || text.size() > 18) return false;
    // A leading sign is allowed, but a sign alone (start == size) is refused on the next line.
    // Spaces, dots and a second sign fail the digit loop.
    size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    if (parsed < min || parsed > max) return false;
    value = parsed;
    return true;
}

namespace {

// The editor's file-name field: 64 bytes less the caret and the end byte.
constexpr size_t mostTypedNameLength = 62;

}  // namespace

bool TypeableInEditor(const std::string& fileName) {
    // When there is no '/', `rfind` gives npos, and npos + 1 wraps to 0, keeping the whole name.
    // "maps/a.map" becomes "a.map".
    const std::string name = fileName.substr(fileName.rfind('/') + 1);
    if (name.empty() || name.size() > mostTypedNameLength) return false;
    for (const char c : name) {
        // Upper-case letters, '-' and '_' are refused, so "Map1.map" is not typeable.
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.')) return false;
    }
    return true;
}

void WarnIfNotTypeableInEditor(const std::string& fileName) {
    if (TypeableInEditor(fileName)) return;
    ReportError("warning: the editor's L cannot load " + fileName +
                ": its file names hold only a-z, 0-9 and '.', at most 62 of them");
}

int WriteImportedMap(const std::string& mapName, const Map& map, GridSize grid, long relevelled) {
    std::string error;
    // The failure is reported as "<name>: <reason>" and yields exitNoOutput. The size line and the
    // name warning come only after a successful write.
    if (!WriteMapFile(map, grid, mapName.c_str(), error)) {
        ReportError(mapName + ": " + error);
        return exitNoOutput;
    }
    std::printf("%s: %u x %u, %zu cells; the re-levelling changed %ld %s\n", mapName.c_str(), unsigned(grid.width),
                unsigned(grid.height), map.cells.size(), relevelled, relevelled == 1 ? "cell" : "cells");
    WarnIfNotTypeableInEditor(mapName);
    return exitDone;
}

// "/dev/stdin" lets the path-based map reader take standard input like any other file.
const char* InputPath(const std::string& name) { return name == "-" ? "/dev/stdin" : name.c_str(); }

std::string DisplayName(const std::string& name) { return name == "-" ? "standard input" : name; }

bool ReadMapArgument(const std::string& name, SizedMap& out, std::string& error, OddValues* odd) {
    std::string reason;
    if (ReadMapFile(InputPath(name), FileKinds::Any, out, reason, odd)) return true;
    error = DisplayName(name) + ": " + reason;
    return false;
}

bool ReadMapOrReport(const std::string& name, SizedMap& out) {
    std::string error;
    if (ReadMapArgument(name, out, error)) return true;
    ReportError(error);
    return false;
}

namespace {

struct OutputState {
    bool reported = false;
};

// The one output stream's state, for as long as the program runs.
OutputState outputState;

// Writes for the standard output stream, which otherwise loses the reason
// of a failed write before anyone asks for it.
ssize_t WriteOutput(void* cookie, const char* data, size_t size) {
    auto* state = static_cast<OutputState*>(cookie);
    for (size_t done = 0; done < size;) {
        // Short writes are resumed from `done` until every byte is out. EINTR retries the same
        // write.
        const ssize_t n = write(STDOUT_FILENO, data + done, size - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A write returning 0 with nothing done is treated as EIO, so a reason can still be
        // reported.
        const int reason = n < 0 ? errno : EIO;
        // Nobody reads any more (`| head -c1`): end as SIGPIPE would.
        if (reason == EPIPE) EndAsSignalled(SIGPIPE);
        // The message is printed only once per run, since `reported` stays true. Returning 0 with
        // `errno` set makes stdio mark the stream in error.
        if (!state->reported) ReportError(std::string("cannot write the output: ") + std::strerror(reason));
        state->reported = true;
        errno = reason;
        return 0;
    }
    return ssize_t(size);
}

}  // namespace

void StartOutput() {
    cookie_io_functions_t functions{};
    functions.write = WriteOutput;
    // If the cookie stream cannot be made, `stdout` stays the ordinary stream.
    FILE* out = fopencookie(&outputState, "w", functions);
    if (out == nullptr) return;
    // Output is line-buffered on a terminal, so lines appear as they are printed, and fully
    // buffered into pipes and files.
    std::setvbuf(out, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    stdout = out;
}

bool FlushOutput() {
    // `ferror` also catches a write that failed at an earlier flush, even when this flush has
    // nothing left to write.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::clearerr(stdout);  // said once, by the stream
    return false;
}
