// SPDX-License-Identifier: MIT
// Whole mapeditor-tool commands as a user runs them, each in a process of its own:
// the CPU time the system accounts to it (the benchmark's time) and, for
// renders, its peak memory. The start-up of commands that draw nothing
// against a program linked to libpng alone, and renders of the largest
// maps in their three shapes in both compressions.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "map/map_file.h"

extern char** environ;

namespace {

struct ChildRun {
    bool done;        // ended with status 0
    double cpu;       // user and system seconds
    std::string err;  // what it wrote on standard error
};

// Runs `args` with standard output thrown away.
ChildRun RunChild(const std::vector<std::string>& args) {
    char errName[] = "/tmp/command_bench_XXXXXX";
    const int errFile = mkstemp(errName);
    unlink(errName);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errFile, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ChildRun run{false, 0, ""};
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        struct rusage usage;
        wait4(pid, &status, 0, &usage);
        run.done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    posix_spawn_file_actions_destroy(&actions);
    char buffer[4096];
    ssize_t got;
    lseek(errFile, 0, SEEK_SET);
    while ((got = read(errFile, buffer, sizeof buffer)) > 0) run.err.append(buffer, size_t(got));
    close(errFile);
    return run;
}

// The benchmark's time is each run's CPU time.
void RunCommand(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        const ChildRun run = RunChild(args);
        if (!run.done) {
            state.SkipWithError(("failed: " + run.err).c_str());
            return;
        }
        state.SetIterationTime(run.cpu);
    }
}

// The maps and pictures of a run, removed when it ends.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        char name[] = "/tmp/command_bench_XXXXXX";
        if (mkdtemp(name) != nullptr) path = name;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};
const ScratchFolder folder;

// A map of that size with random heights, every cell owned, a site in ten.
std::string MapFile(int width, int height) {
    const std::string name = folder.path + "/" + std::to_string(width) + "x" + std::to_string(height) + ".map";
    if (access(name.c_str(), R_OK) == 0) return name;
    Map map;
    map.playerCount = 32;
    std::mt19937 random{uint32_t(width)};
    for (int i = 0; i < width * height / 2; ++i)
        map.cells.emplace_back(int16_t(random() % 9 - 3), int16_t(1 + random() % 32), random() % 10 == 0);
    std::string error;
    if (!WriteMapFile(map, GridSize{uint16_t(width), uint16_t(height)}, name.c_str(), error))
        std::fprintf(stderr, "%s\n", error.c_str());
    return name;
}

void BM_StartPngOnly(benchmark::State& state) { RunCommand(state, {PNG_ONLY}); }
BENCHMARK(BM_StartPngOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);

void BM_StartHelp(benchmark::State& state) { RunCommand(state, {MAPEDITOR_TOOL, "--help"}); }
BENCHMARK(BM_StartHelp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);

void BM_StartInfo(benchmark::State& state) { RunCommand(state, {MAPEDITOR_TOOL, "info", MapFile(4, 2)}); }
BENCHMARK(BM_StartInfo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);

// args: width, height, small (1) or fast (0). Run under time(1), which
// reports the peak of mapeditor-tool alone: a child of this program would count
// this program's pages too.
void BM_Render(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::string map = MapFile(width, height);
    const std::string picture = folder.path + "/out.png";
    const char* compression = state.range(2) ? "small" : "fast";
    double peakMb = 0;
    for (auto _ : state) {
        const ChildRun run = RunChild({"/usr/bin/time", "-f", "%M", MAPEDITOR_TOOL, "render", map, picture,
                                       "--compression", compression});
        if (!run.done) {
            state.SkipWithError(("failed: " + run.err).c_str());
            return;
        }
        state.SetIterationTime(run.cpu);
        peakMb = std::max(peakMb, std::atof(run.err.c_str()) / 1024);
    }
    state.counters["peak_MB"] = peakMb;
    state.SetLabel(std::to_string(width) + " x " + std::to_string(height) + " " + compression);
}
BENCHMARK(BM_Render)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Args({256, 510, 0})->Args({65534, 2, 0})->Args({2, 65534, 0})
    ->Args({256, 510, 1})->Args({65534, 2, 1})->Args({2, 65534, 1});

}  // namespace
