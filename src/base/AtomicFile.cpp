/*
 * Replaces files so that a reader sees either the old content or the complete new one. An
 * AtomicFile goes through Begin, Write calls and Commit: data gathers in a hidden temporary file
 * next to the target, is flushed to disk and then renamed over it. A failed Write makes Commit
 * give up, and Abort, also run by the destructor, removes what is left. The two AtomicWriteFile
 * functions wrap this sequence, while LinkUnderTemporaryName puts a hard link to an existing file
 * in the target's place.
 */
#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "base/CLog.h"
#include "base/FileUtil.h"

namespace {

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

// The process umask, read without changing it (umask() itself is not thread-safe to query).
mode_t CurrentUmask() {
    // Kept when /proc cannot be read or has no Umask line.
    mode_t mask = 022;
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return mask;
    }
    char line[256] = {};
    while (std::fgets(line, sizeof(line), status) != nullptr) {
        unsigned int value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

// A rename is stored in the folder, so it is sure to survive a power loss only once the folder is
// flushed too. Failures are ignored, as the new file is already in place.
void SyncFolder(const std::string& folder) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

}  // namespace

mode_t NewFileMode() {
    // With a umask of 022 this gives 0644.
    return 0666 & ~CurrentUmask();
}

mode_t ReplacementFileMode(const std::string& target) {
    struct stat old = {};
    return (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ? (old.st_mode & 07777) : NewFileMode();
}

bool GiveReplacementFileMode(int fd, const std::string& target) {
    // mkostemps creates files as 0600 and fchmod ignores the umask, so the full mode is worked out
    // first and set here.
    return ::fchmod(fd, ReplacementFileMode(target)) == 0;
}

AtomicFile::~AtomicFile() {
    Abort();
}

bool AtomicFile::Begin(const std::string& path, std::string_view suffix) {
    Abort();
    path_ = path;
    failed_ = false;
    error_ = 0;
    std::string name = path;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        name = path.substr(slash + 1);
    }
    const std::string folder = FolderOf(path);
    // The temporary file shares the target's folder because rename cannot cross file systems. For
    // /x/a.txt with suffix .png the pattern is /x/.a.txt.XXXXXX.png.
    std::string pattern = (folder == "/" ? std::string() : folder) + "/." + name + ".XXXXXX";
    pattern.append(suffix);
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        FW_LOG(LOG_ERROR, "cannot create a temporary file for %s: %s", path.c_str(), std::strerror(errno));
        failed_ = true;
        return false;
    }
    tempPath_.assign(buffer.data());

    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    GiveReplacementFileMode(fd_, path);
    return true;
}

bool AtomicFile::Write(std::string_view data) {
    if (fd_ < 0 || failed_) {
        return false;
    }
    std::size_t written = 0;
    while (written < data.size()) {
        // write may take fewer bytes than asked, so the loop goes on from the count reached.
        const ssize_t n = ::write(fd_, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = errno;
            FW_LOG(LOG_ERROR, "writing %s failed: %s", tempPath_.c_str(), std::strerror(errno));
            failed_ = true;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::Commit() {
    if (fd_ < 0 || failed_) {
        Abort();
        return false;
    }
    // Flushed before the rename; otherwise a crash could leave the target's name on a file whose
    // data never reached the disk.
    if (::fsync(fd_) != 0) {
        error_ = errno;
        FW_LOG(LOG_ERROR, "flushing %s failed: %s", tempPath_.c_str(), std::strerror(errno));
        Abort();
        return false;
    }
    const int fd = fd_;
    // Cleared before close, because the descriptor is gone even when close reports an error, and
    // Abort must not close that number again.
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = errno;
        FW_LOG(LOG_ERROR, "closing %s failed: %s", tempPath_.c_str(), std::strerror(errno));
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        error_ = errno;
        FW_LOG(LOG_ERROR, "replacing %s failed: %s", path_.c_str(), std::strerror(errno));
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    tempPath_.clear();
    SyncFolder(FolderOf(path_));
    return true;
}

// error_ is left alone, so the cause of a failure outlasts the clean-up.
void AtomicFile::Abort() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

bool AtomicWriteFile(const std::string& path, std::string_view data, int* error) {
    AtomicFile file;
    const bool ok = file.Begin(path) && file.Write(data) && file.Commit();
    if (error != nullptr) {
        *error = ok ? 0 : file.LastError();
    }
    return ok;
}

bool AtomicWriteFileIfChanged(const std::string& path, std::string_view data, int* error) {
    struct stat info = {};
    // The size is compared first, so a file of another length is not read here. Equal content
    // leaves the file untouched, its modification time included; a failed read falls through to a
    // normal write.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) == data.size()) {
        std::string current;
        if (ReadWholeFile(path, current) && current == data) {
            if (error != nullptr) {
                *error = 0;
            }
            return true;
        }
    }
    return AtomicWriteFile(path, data, error);
}

// link refuses an existing target, so the link is made under a spare name and then renamed over
// the target in one step. Both paths must be on one file system. On false, errno holds the cause.
bool LinkUnderTemporaryName(const std::string& source, const std::string& target) {
    std::string name = target;
    if (const std::size_t slash = target.rfind('/'); slash != std::string::npos) {
        name = target.substr(slash + 1);
    }
    const std::string folder = FolderOf(target);
    const std::string stem = (folder == "/" ? std::string() : folder) + "/." + name + ".";
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string temporary = stem;
        for (int i = 0; i < 6; ++i) {
            temporary += kLetters[random() % (sizeof kLetters - 1)];
        }
        if (::link(source.c_str(), temporary.c_str()) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            // Saved because unlink may overwrite the errno that tells why the rename failed.
            const int error = errno;
            ::unlink(temporary.c_str());
            errno = error;
            return false;
        }
        // Two names of one file: the rename leaves both, and the temporary one goes here.
        ::unlink(temporary.c_str());
        SyncFolder(folder);
        return true;
    }
    errno = EEXIST;
    return false;
}
