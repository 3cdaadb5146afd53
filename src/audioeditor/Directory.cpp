/*
 * Creates folder chains and empties folder trees through plain POSIX calls. Creation tries the
 * full path first and climbs to the parent only when the system reports a missing one, then builds
 * back down. Removal opens the top folder once and recurses on descriptors, so a name is looked up
 * inside the folder already open and not through a path built again.
 */
#include "audioeditor/Directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Returns true only when this call itself made the folder; an existing one gives false, which is
// why callers also ask `pathExists`. For "a/b/" with nothing there, the parent "a/b" is made
// first, the second mkdir then fails as it exists, and `makePath` still reports success.
bool makeOne(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0) {
        return true;
    }
    if (errno != ENOENT) {
        return false;
    }
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return false;
    }
    // The parent may have appeared since the first mkdir, so a failed creation counts only if the
    // folder is still absent.
    if (!makeOne(path.substr(0, slash)) && !Directory::pathExists(path.substr(0, slash))) {
        return false;
    }
    return mkdir(path.c_str(), 0755) == 0;
}

// Empties the folder open at `folderFd` (the descriptor is taken over and closed). True when the
// scan reached the end, that is every entry was removed.
bool emptyFolder(int folderFd) {
    DIR* listing = fdopendir(folderFd);
    if (listing == nullptr) {
        // `closedir` releases the descriptor once fdopendir has succeeded; only this failure path
        // has to close it by hand.
        close(folderFd);
        return false;
    }
    bool complete = true;
    while (true) {
        errno = 0;
        const dirent* entry = readdir(listing);
        if (entry == nullptr) {
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems do not report an entry's type in the listing. AT_SYMLINK_NOFOLLOW
        // makes a link to a folder count as a plain entry, which is unlinked below.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = fstatat(dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(info.st_mode);
        }
        if (isFolder) {
            // O_NOFOLLOW: when a link took the folder's place since the listing, this open fails
            // with ELOOP/ENOTDIR and the entry is unlinked as what it now is.
            const int childFd =
                openat(dirfd(listing), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) {
                if ((errno == ELOOP || errno == ENOTDIR) && unlinkat(dirfd(listing), name.c_str(), 0) == 0) {
                    continue;
                }
                complete = false;
                break;
            }
            if (emptyFolder(childFd)) {
                unlinkat(dirfd(listing), name.c_str(), AT_REMOVEDIR);
            }
            continue;
        }
        if (unlinkat(dirfd(listing), name.c_str(), 0) != 0) {
            complete = false;
            break;
        }
    }
    closedir(listing);
    return complete;
}

}  // namespace

bool Directory::makePath(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    return makeOne(path) || pathExists(path);
}

bool Directory::pathExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Directory::removeDirectory(const std::string& path, bool removeSelf) {
    const int folderFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        return false;
    }
    if (emptyFolder(folderFd) && removeSelf) {
        rmdir(path.c_str());
    }
    return true;
}
