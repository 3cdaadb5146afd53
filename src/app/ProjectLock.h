#pragma once
// The lock an open project holds beside its file, so that a second program opening the same project
// hears that it is open elsewhere, and the state of the project file as this program last read or
// wrote it, so that a save notices a change another program made meanwhile.
//
// The lock is the hidden file "." + <project file name> + ".lock" in the project folder (hidden
// entries are left out of a save-as and an archive): a small JSON object naming the host, process,
// user and time of the program that holds it, replaced atomically. A lock of this host whose
// process is gone (or whose process number now names another process) is stale and is taken over.
// A program told that the project is open elsewhere that opens it anyway takes the lock over too: the
// next program hears of it, not of the one before. A holder that finds its lock gone (the program that
// took it over has closed) writes it again at its next save.

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>

struct ProjectLockHolder {
    std::string host;
    int64_t pid = 0;
    std::string user;
    std::string time;       // local time the lock was taken, "YYYY-MM-DD HH:MM:SS"
    uint64_t started = 0;   // start time of the process in clock ticks since boot (0: unknown)
};

enum class ProjectLockState {
    kFree,   // no lock file (or one nobody can claim: damaged)
    kOurs,   // this process holds it
    kStale,  // a process of this host that is gone held it
    kLive,   // another live process, or a process of another host, holds it
};

// The state of one project file on disk as last seen; equal states mean nobody replaced or changed
// the file in between (a replacement by rename gives a new inode even within one mtime tick).
struct ProjectFileState {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const ProjectFileState& other) const = default;
    static ProjectFileState Of(const std::string& path);
};

class ProjectLock {
public:
    // Where the lock of the project file `projectFile` lives.
    static std::string PathFor(const std::string& projectFile);
    // Reads the lock of `projectFile`: its state and, unless kFree, who holds it.
    static ProjectLockState Inspect(const std::string& projectFile, ProjectLockHolder* holder = nullptr);
    // This process as a holder.
    static ProjectLockHolder Self();

    ProjectLock() = default;
    ~ProjectLock() { Release(); }
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // Writes this process's lock for `projectFile` (a lock held for another file is released
    // first), over any lock that stands there. False (errno in `error`) when the file cannot be
    // written: the project still opens.
    bool Acquire(const std::string& projectFile, int* error = nullptr);
    // Removes the lock file when it still names this process; forgets it either way.
    void Release();
    // Writes the lock of the project this process holds again when there is none (another program
    // took it over and has let go since); a lock that stands is left. False when none is written.
    bool Reassert();
    // The project file whose lock this process holds ("" when none).
    std::string Held() const;

private:
    mutable std::mutex mutex_;
    std::string projectFile_;
};
