/*
 * Writes, reads and judges the lock file beside a project file. Inspect is the centre: it reads
 * the file, parses the holder and compares it with Self(), and the other steps act on the state it
 * returns. Acquire releases any earlier lock, writes the new one and then records the project
 * path; Release and Reassert start from that recorded path. The mutex guards the path, while the
 * static functions work on the disk alone and take no mutex.
 */
#include "app/ProjectLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <rapidjson/document.h>

#include "app/ProjectJson.h"
#include "base/AtomicFile.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"

namespace {

// In bytes. A larger file is not read at all, which bounds the allocation in ReadLockText; Inspect
// then reports the lock as free.
constexpr size_t kLargestLock = 16 * 1024;

std::string HostName() {
    // Zero-filled and offered one byte short, so that the name ends in NUL even when gethostname
    // cuts it.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return std::string();
    }
    return name;
}

// The name of the effective user, from the password database first, then from USER, and as a last
// resort the user number as text, so that a holder gets some name even without a database entry.
std::string UserName() {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        return found->pw_name;
    }
    const char* user = std::getenv("USER");
    return user != nullptr ? std::string(user) : std::to_string(::geteuid());
}

// The start time of process `pid` in clock ticks since boot (field 22 of /proc/<pid>/stat); 0 when
// it cannot be read.
uint64_t ProcessStartTicks(int64_t pid) {
    const std::string text = ReadFileToString("/proc/" + std::to_string(pid) + "/stat");
    // The process name stands in parentheses and may itself hold spaces or ")", so counting starts
    // after the last ")".
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    // After the name: field 3 (state) onwards, separated by single spaces.
    size_t at = close + 2;
    // For "7 (a b) S 1 ..." the position starts at "S", field 3. Each pass moves past one space,
    // so 19 passes end at the first digit of field 22.
    for (int field = 3; field < 22 && at < text.size(); ++field) {
        at = text.find(' ', at);
        if (at == std::string::npos) {
            return 0;
        }
        ++at;
    }
    return at < text.size() ? std::strtoull(text.c_str() + at, nullptr, 10) : 0;
}

// Signal 0 delivers nothing and only checks that the process exists; EPERM means it exists but
// belongs to another user. The range check comes first because kill takes 0 and negative numbers
// as process groups, and a number above INT_MAX would change in the cast.
bool ProcessAlive(int64_t pid) {
    if (pid <= 0 || pid > INT_MAX) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The lock file's text; false when there is none or it cannot be read as one (a link, a folder, a
// device, something too large).
bool ReadLockText(const std::string& path, std::string& text) {
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a named
    // pipe. Type and size are then checked on the open descriptor, so they belong to the very file
    // that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<size_t>(info.st_size) <= kLargestLock;
    if (ok) {
        text.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        // A file that shrank after fstat, or a read that failed, leaves only the bytes that
        // arrived; whether they still make a lock is left to ParseHolder.
        text.resize(got);
    }
    ::close(fd);
    return ok;
}

// Host and process number are required, since SameProcess and Inspect decide by them; without them
// `holder` stays untouched. The other members are optional and keep their defaults, so a missing
// start time stays 0, meaning unknown.
bool ParseHolder(const std::string& text, ProjectLockHolder& holder) {
    rapidjson::Document doc;
    if (!ParseJson(text, doc).ok || !doc.IsObject()) {
        return false;
    }
    const rapidjson::Value* host = FindJsonMember(doc, "host");
    const rapidjson::Value* pid = FindJsonMember(doc, "pid");
    if (host == nullptr || !host->IsString() || pid == nullptr || !pid->IsInt64()) {
        return false;
    }
    holder.host.assign(host->GetString(), host->GetStringLength());
    holder.pid = pid->GetInt64();
    if (const rapidjson::Value* user = FindJsonMember(doc, "user"); user != nullptr && user->IsString()) {
        holder.user.assign(user->GetString(), user->GetStringLength());
    }
    if (const rapidjson::Value* time = FindJsonMember(doc, "time"); time != nullptr && time->IsString()) {
        holder.time.assign(time->GetString(), time->GetStringLength());
    }
    if (const rapidjson::Value* started = FindJsonMember(doc, "started"); started != nullptr && started->IsUint64()) {
        holder.started = started->GetUint64();
    }
    return true;
}

// The keys and value types must stay in step with ParseHolder, or this program would no longer
// recognise its own lock.
std::string HolderText(const ProjectLockHolder& holder) {
    rapidjson::Document doc;
    doc.SetObject();
    auto& allocator = doc.GetAllocator();
    doc.AddMember("host", rapidjson::Value(holder.host.c_str(), allocator), allocator);
    doc.AddMember("pid", rapidjson::Value(holder.pid), allocator);
    doc.AddMember("user", rapidjson::Value(holder.user.c_str(), allocator), allocator);
    doc.AddMember("time", rapidjson::Value(holder.time.c_str(), allocator), allocator);
    doc.AddMember("started", rapidjson::Value(holder.started), allocator);
    return WriteJsonText(doc);
}

// A start time of 0 on either side counts as a match. With both known, process 70 started at tick
// 500 and process 70 started at tick 900 are different holders.
bool SameProcess(const ProjectLockHolder& a, const ProjectLockHolder& b) {
    return a.host == b.host && a.pid == b.pid && (a.started == 0 || b.started == 0 || a.started == b.started);
}

}  // namespace

// A path that cannot be looked up gives the default state, so two looks at a missing file compare
// equal. Links are followed: the state is that of the target.
ProjectFileState ProjectFileState::Of(const std::string& path) {
    ProjectFileState state;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return state;
    }
    state.exists = true;
    state.device = static_cast<uint64_t>(info.st_dev);
    state.inode = static_cast<uint64_t>(info.st_ino);
    state.size = static_cast<int64_t>(info.st_size);
    // Seconds and nanoseconds in one number: 5 s and 20 ns give 5000000020.
    state.mtimeNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return state;
}

// "/a/b.fwd" gives "/a/.b.fwd.lock". A bare file name gives a relative lock name, and the root
// folder is handled apart to avoid a double slash.
std::string ProjectLock::PathFor(const std::string& projectFile) {
    const std::string folder = GetParentPath(projectFile);
    const std::string name = "." + GetLastPathComponent(projectFile) + ".lock";
    return folder.empty() ? name : (folder == "/" ? "/" + name : folder + "/" + name);
}

ProjectLockHolder ProjectLock::Self() {
    ProjectLockHolder self;
    self.host = HostName();
    self.pid = static_cast<int64_t>(::getpid());
    self.user = UserName();
    self.time = LocalTimeText();
    self.started = ProcessStartTicks(self.pid);
    return self;
}

ProjectLockState ProjectLock::Inspect(const std::string& projectFile, ProjectLockHolder* holder) {
    std::string text;
    ProjectLockHolder found;
    if (!ReadLockText(PathFor(projectFile), text)) {
        return ProjectLockState::kFree;
    }
    if (!ParseHolder(text, found)) {
        FW_LOG(LOG_WARN, "the lock %s cannot be read; it is taken over", PathFor(projectFile).c_str());
        return ProjectLockState::kFree;
    }
    // Filled before the state is decided, so the caller also learns who left a stale lock.
    if (holder != nullptr) {
        *holder = found;
    }
    const ProjectLockHolder self = Self();
    if (SameProcess(found, self)) {
        return ProjectLockState::kOurs;
    }
    if (found.host != self.host) {
        return ProjectLockState::kLive;  // nothing here tells whether it still runs
    }
    if (!ProcessAlive(found.pid)) {
        return ProjectLockState::kStale;
    }
    // The number may have been given to a process started after the holder ended.
    const uint64_t started = ProcessStartTicks(found.pid);
    // Both times must be known to call the lock stale; if either is 0, the running process number
    // alone keeps it live.
    if (found.started != 0 && started != 0 && started != found.started) {
        return ProjectLockState::kStale;
    }
    return ProjectLockState::kLive;
}

bool ProjectLock::Acquire(const std::string& projectFile, int* error) {
    // Comes before the guard below because Release takes the same mutex, which is not recursive.
    Release();
    int failed = 0;
    const std::string path = PathFor(projectFile);
    ProjectLockHolder before;
    // Asked before the write replaces the file, and used only for the log line: a live lock does
    // not stop the takeover.
    const bool taken = Inspect(projectFile, &before) == ProjectLockState::kLive;
    if (!AtomicWriteFile(path, HolderText(Self()), &failed)) {
        FW_LOG(LOG_WARN, "the lock %s cannot be written (errno %d)", path.c_str(), failed);
        if (error != nullptr) {
            *error = failed;
        }
        return false;
    }
    if (taken) {
        FW_LOG(LOG_INFO, "the lock %s is taken over from process %lld on %s", path.c_str(),
               static_cast<long long>(before.pid), before.host.c_str());
    }
    std::lock_guard<std::mutex> guard(mutex_);
    // Recorded only after the write succeeded, so after a failure Held() is empty and Release has
    // nothing to remove.
    projectFile_ = projectFile;
    return true;
}

void ProjectLock::Release() {
    std::string projectFile;
    {
        // Taking the path out under the mutex means that of two concurrent calls only one goes on
        // to the file; the disk work then runs without the mutex.
        std::lock_guard<std::mutex> guard(mutex_);
        projectFile.swap(projectFile_);
    }
    if (projectFile.empty()) {
        return;
    }
    // A program that took the lock over meanwhile keeps it.
    if (Inspect(projectFile) == ProjectLockState::kOurs) {
        ::unlink(PathFor(projectFile).c_str());
    }
}

bool ProjectLock::Reassert() {
    // Held while the lock is written: a release (on another thread) comes after and removes it.
    std::lock_guard<std::mutex> guard(mutex_);
    // A lock that is already ours also ends here, so false does not by itself mean a failed write.
    // Inspect takes no mutex and can be called while it is held.
    if (projectFile_.empty() || Inspect(projectFile_) != ProjectLockState::kFree) {
        return false;
    }
    return AtomicWriteFile(PathFor(projectFile_), HolderText(Self()));
}

std::string ProjectLock::Held() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return projectFile_;
}
