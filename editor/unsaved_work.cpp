// SPDX-License-Identifier: MIT
#include "editor/unsaved_work.h"

#include <sys/resource.h>

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

#include "files/safe_file.h"
#include "map/unsaved_copies.h"

Uint32 (*ReadTicks)() = SDL_GetTicks;

namespace {

// One copy written on a thread of its own: a disk that takes a while to
// flush (tens of milliseconds are usual) must not hold up a frame. The job
// owns all it works on; the editor looks at it only once it is done.
struct CopyJob {
    SizedMap snapshot;
    std::string path;
    std::string folder;
    std::string notePath;
    bool begins = false;  // a new copy: the oldest ones may go

    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool written = false;
    std::string error;
};

struct UnsavedWork {
    std::string folder;
    std::string notePath;
    bool noteWritten = false;
    SizedMap saved;        // what was last loaded, saved or made
    std::string mapName;   // the name it was loaded or saved under
    std::string copyPath;  // the copy of this stretch of work; "" until one is begun
    SizedMap kept;         // what copyPath holds, once written
    bool keptValid = false;
    Uint32 due = 0;
    std::shared_ptr<CopyJob> job;  // a refresh under way
    std::string lastReport;
};

UnsavedWork work;

bool SameContent(const Map& map, GridSize grid, const SizedMap& other) {
    if (grid.width != other.grid.width || grid.height != other.grid.height) return false;
    if (map.playerCount != other.map.playerCount || map.cells.size() != other.map.cells.size()) return false;
    for (size_t i = 0; i < map.cells.size(); ++i) {
        const Cell& a = map.cells[i];
        const Cell& b = other.map.cells[i];
        if (a.height != b.height || a.owner != b.owner || a.landingSite != b.landingSite) return false;
    }
    return true;
}

SizedMap Snapshot(const Map& map) { return SizedMap{CurrentGrid(), map}; }

// Each reason once in a row: a full disk would otherwise repeat it every minute.
void Report(const std::string& message) {
    if (message == work.lastReport) return;
    work.lastReport = message;
    std::fprintf(stderr, "mapeditor: %s\n", message.c_str());
    std::fflush(stderr);
}

// The path of the copy to write next, or "" when there is no folder.
std::string CopyPath(bool& begins) {
    begins = work.copyPath.empty();
    if (begins && !work.folder.empty()) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        work.copyPath = FreeCopyPath(work.folder, UnsavedCopyName(local, work.mapName));
    }
    if (work.copyPath.empty()) Report("cannot keep unsaved changes: neither XDG_STATE_HOME nor HOME is set");
    return work.copyPath;
}

// Writes a job's copy, prunes when it is a new one and tells the note.
void WriteCopy(CopyJob& job) {
    std::string error;
    bool written = WriteUnsavedCopy(job.snapshot.map, job.snapshot.grid, job.path, error);
    if (!written) error = "cannot keep unsaved changes in " + job.path + ": " + error;
    std::string extra;
    if (written && job.begins) {
        const std::string name = job.path.substr(job.path.rfind('/') + 1);
        if (!PruneUnsavedCopies(job.folder, keptCopyCount, name, extra)) error = extra;
    }
    if (written && !job.notePath.empty() && !WriteFileSafely(job.notePath.c_str(), job.path + "\n", extra)) {
        error = "cannot note the kept changes in " + job.notePath + ": " + extra;
    }
    std::lock_guard<std::mutex> hold(job.lock);
    job.written = written;
    job.error = error;
    job.done = true;
    job.finished.notify_all();
}

std::shared_ptr<CopyJob> NewJob(const Map& map, const std::string& path, bool begins) {
    auto job = std::make_shared<CopyJob>();
    job->snapshot = Snapshot(map);
    job->path = path;
    job->folder = work.folder;
    job->notePath = work.notePath;
    job->begins = begins;
    return job;
}

// Takes in what a finished job did: waits for it when `wait`, else only
// looks whether it is done.
void CollectJob(bool wait) {
    if (!work.job) return;
    CopyJob& job = *work.job;
    {
        std::unique_lock<std::mutex> hold(job.lock);
        if (wait) job.finished.wait(hold, [&] { return job.done; });
        if (!job.done) return;
    }
    if (job.written) {
        work.noteWritten = work.noteWritten || !job.notePath.empty();
        // The stretch may have ended meanwhile (S, L, N): then the copy is no
        // longer the one the next refresh writes.
        if (job.path == work.copyPath) {
            work.kept = std::move(job.snapshot);
            work.keptValid = true;
        }
    }
    if (!job.error.empty()) Report(job.error);
    work.job.reset();
}

bool AlreadyKept(const Map& map) { return work.keptValid && SameContent(map, CurrentGrid(), work.kept); }

}  // namespace

void SetUnsavedCopies(const std::string& folder, const std::string& notePath) {
    CollectJob(true);
    work = UnsavedWork{};
    work.folder = folder;
    work.notePath = notePath;
    work.due = ReadTicks() + copyRefreshInterval;
}

void MarkWorkSaved(const Map& map, const char* name) {
    work.saved = Snapshot(map);
    work.mapName = name != nullptr ? name : "";
    work.copyPath.clear();
    work.keptValid = false;
}

bool HasUnsavedWork(const Map& map) { return !SameContent(map, CurrentGrid(), work.saved); }

void RefreshUnsavedCopy(const Map& map) {
    CollectJob(false);
    const Uint32 now = ReadTicks();
    // Compared as a difference, so that the clock may wrap round.
    if (Sint32(now - work.due) < 0 || work.job) return;
    work.due = now + copyRefreshInterval;
    if (!HasUnsavedWork(map) || AlreadyKept(map)) return;
    bool begins = false;
    const std::string path = CopyPath(begins);
    if (path.empty()) return;
    work.job = NewJob(map, path, begins);
    // The thread holds the job too: it may still be leaving it when the editor collects it.
    std::thread([job = work.job] {
        // Below the editor's own thread, so that on a busy processor it does
        // not take the time of the next frames; a few milliseconds of work
        // still get done within the minute.
        (void)setpriority(PRIO_PROCESS, 0, 10);
        WriteCopy(*job);
    }).detach();
}

void WaitForCopy() { CollectJob(true); }

bool KeepUnsavedWork(const Map& map) {
    CollectJob(true);
    if (!HasUnsavedWork(map)) {
        std::string error;
        if (work.noteWritten && !WriteFileSafely(work.notePath.c_str(), "", error)) Report(error);
        return false;
    }
    if (AlreadyKept(map)) return true;
    bool begins = false;
    const std::string path = CopyPath(begins);
    if (path.empty()) return false;
    work.job = NewJob(map, path, begins);
    WriteCopy(*work.job);
    const bool written = work.job->written;
    CollectJob(true);
    return written;
}
