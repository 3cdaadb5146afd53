#include "base/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

std::string StripTrailingSlashes(const std::string& path) {
    std::string s = path;
    while (s.size() > 1 && s.back() == '/') {
        s.pop_back();
    }
    return s;
}

// True when `path` is `folder` itself or lies inside it, judged on whole components.
bool IsWithin(const std::string& path, const std::string& folder, std::string* rest) {
    if (folder.empty()) {
        return false;
    }
    if (path.compare(0, folder.size(), folder) != 0) {
        return false;
    }
    if (path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/') {
        *rest = path.substr(folder.size());
        return true;
    }
    return false;
}

bool EntryExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

std::string GetPathRoot(const std::string& path) {
    return (!path.empty() && path.front() == '/') ? "/" : "";
}

std::string GetParentPath(const std::string& path) {
    const std::string s = StripTrailingSlashes(path);
    if (s == "/") {
        return "/";
    }
    const std::size_t slash = s.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    if (slash == 0) {
        return "/";
    }
    return StripTrailingSlashes(s.substr(0, slash));
}

std::string GetParentPathText(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string GetLastPathComponent(const std::string& path) {
    // A view of the path without its trailing slashes: no copy but the answer (the log takes the
    // source file's name of every line through here).
    std::string_view s = path;
    while (s.size() > 1 && s.back() == '/') {
        s.remove_suffix(1);
    }
    if (s == "/") {
        return "/";
    }
    const std::size_t slash = s.rfind('/');
    return std::string(slash == std::string_view::npos ? s : s.substr(slash + 1));
}

std::string GetFileStem(const std::string& path) {
    const std::string last = GetLastPathComponent(path);
    const std::size_t dot = last.rfind('.');
    // A leading dot names a hidden file; it is not an extension.
    if (dot == std::string::npos || dot == 0 || last == "/") {
        return last;
    }
    return last.substr(0, dot);
}

std::string GetFileBaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetFileExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string GetRelativePath(const std::string& path, const std::string& base) {
    std::string prefix;
    std::string folder = StripTrailingSlashes(base);
    std::string rest;
    while (!IsWithin(path, folder, &rest)) {
        prefix += "../";
        const std::string parent = GetParentPath(folder);
        if (parent.empty() || parent == "/") {
            return path;
        }
        folder = parent;
    }
    while (!rest.empty() && rest.front() == '/') {
        rest.erase(0, 1);
    }
    if (rest.empty()) {
        return prefix.empty() ? std::string() : prefix.substr(0, prefix.size() - 1);
    }
    return prefix + rest;
}

int ComparePath(const std::string& a, const std::string& b) {
    const int c = std::strcmp(a.c_str(), b.c_str());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool FileExists(const std::string& path) {
    struct stat st = {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool EnsureDirectory(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        return true;
    }
    fs::create_directories(path, ec);
    return !ec && fs::is_directory(path, ec);
}

bool RemoveFile(const std::string& path) {
    if (path.empty() || std::remove(path.c_str()) != 0) {
        return false;
    }
    return !EntryExists(path);
}

namespace {

// The folder being copied and its copy, both absolute, and the real folders on the way down (so that
// a link back up to one of them is not followed for ever).
struct FollowingCopy {
    fs::path root;
    fs::path copyRoot;
    std::vector<fs::path> open;
    std::error_code error;  // the first failure met
};

bool CopyEntryFollowingLinks(const fs::path& source, const fs::path& destination, FollowingCopy& copy);

// Keeps the first failure of a copy; false, for the caller to return.
bool Failed(FollowingCopy& copy, const std::error_code& ec) {
    if (!copy.error) {
        copy.error = ec ? ec : std::make_error_code(std::errc::io_error);
    }
    return false;
}

bool CopyFolderFollowingLinks(const fs::path& real, const fs::path& destination, FollowingCopy& copy) {
    std::error_code ec;
    if (!fs::create_directory(destination, ec) || ec) {
        return Failed(copy, ec ? ec : std::make_error_code(std::errc::file_exists));
    }
    copy.open.push_back(real);
    bool ok = true;
    for (fs::directory_iterator it(real, ec), end; ok && !ec && it != end; it.increment(ec)) {
        ok = CopyEntryFollowingLinks(it->path(), destination / it->path().filename(), copy);
    }
    copy.open.pop_back();
    if (ec) {
        return Failed(copy, ec);
    }
    return ok;
}

bool CopyEntryFollowingLinks(const fs::path& source, const fs::path& destination, FollowingCopy& copy) {
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(source, ec);
    if (ec) {
        return Failed(copy, ec);
    }
    fs::path real = source;
    if (fs::is_symlink(own)) {
        real = fs::canonical(source, ec);
        const fs::path inside = ec ? fs::path() : real.lexically_relative(copy.root);
        const bool pointsInside = !inside.empty() && *inside.begin() != "..";
        const bool loops = !ec && std::find(copy.open.begin(), copy.open.end(), real) != copy.open.end();
        if (ec || pointsInside || loops) {
            // A link that names nothing, one that stays inside the copied folder, or one back up to a
            // folder being copied: the copy holds the same link, to the same place in the copy.
            const fs::path target = fs::read_symlink(source, ec);
            if (ec) {
                return Failed(copy, ec);
            }
            fs::path made = target;
            if (pointsInside && target.is_absolute()) {
                made = copy.copyRoot / inside;
            }
            fs::create_symlink(made, destination, ec);
            return !ec || Failed(copy, ec);
        }
    }
    const fs::file_status status = fs::status(real, ec);
    if (ec) {
        return Failed(copy, ec);
    }
    if (fs::is_regular_file(status)) {
        const bool copied = fs::copy_file(real, destination, fs::copy_options::none, ec) && !ec;
        return copied || Failed(copy, ec);
    }
    if (fs::is_directory(status)) {
        const fs::path canonical = fs::canonical(real, ec);
        if (ec) {
            return Failed(copy, ec);
        }
        return CopyFolderFollowingLinks(canonical, destination, copy);
    }
    // A device, a pipe or a socket: nothing a copy can hold.
    return Failed(copy, std::make_error_code(std::errc::not_supported));
}

}  // namespace

bool FileManagerCopyItem(const std::string& source, const std::string& destination, std::error_code* why) {
    auto refuse = [why](std::errc reason) {
        if (why != nullptr) {
            *why = std::make_error_code(reason);
        }
        return false;
    };
    if (source.empty() || destination.empty()) {
        return refuse(std::errc::invalid_argument);
    }
    if (EntryExists(destination)) {
        return refuse(std::errc::file_exists);
    }
    std::error_code ec;
    if (!EntryExists(source)) {
        // A link whose target is gone reads as the target missing.
        return refuse(std::errc::no_such_file_or_directory);
    }
    // A copy holds the content of what it names: a link to a file (a clip imported through a link)
    // is copied as that file, so that the copy stands without the original's folders.
    FollowingCopy copy;
    copy.root = fs::canonical(source, ec);
    copy.copyRoot = fs::absolute(destination, ec);
    if (!ec && CopyEntryFollowingLinks(copy.root, copy.copyRoot, copy)) {
        return true;
    }
    if (why != nullptr) {
        *why = ec ? ec : copy.error;
    }
    std::error_code removal;
    fs::remove_all(destination, removal);
    return false;
}

bool CopyFileToPath(const std::string& source, const std::string& destination, std::error_code* why) {
    return FileManagerCopyItem(source, destination, why);
}

bool CopyFile(const std::string& source, const std::string& destination) {
    return FileManagerCopyItem(source, destination);
}

bool FileManagerMoveItem(const std::string& source, const std::string& destination) {
    if (source.empty() || destination.empty() || EntryExists(destination) || !EntryExists(source)) {
        return false;
    }
    std::error_code ec;
    fs::rename(source, destination, ec);
    if (!ec) {
        return true;
    }
    if (ec != std::errc::cross_device_link) {
        return false;
    }
    // Across file systems: copy, then remove the source only once the copy is complete. What is moved
    // stays as it was, links included, as a rename would keep it.
    fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        fs::remove_all(destination, ec);
        return false;
    }
    fs::remove_all(source, ec);
    return true;
}

bool MoveFile(const std::string& source, const std::string& destination) {
    return FileManagerMoveItem(source, destination);
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    std::size_t expected = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        expected = static_cast<std::size_t>(info.st_size);
    }
    // One byte more than the length, so that the end is seen without growing the text.
    text.resize(expected + 1);
    std::size_t used = 0;
    bool ok = true;
    for (;;) {
        if (used == text.size()) {
            text.resize(text.size() + std::max<std::size_t>(text.size() / 2, 65536));
        }
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(ok ? used : 0);
    return ok;
}

std::string ReadFileToString(const std::string& path) {
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

bool WriteStringToFile(const std::string& text, const std::string& path) {
    return AtomicWriteFile(path, text);
}

std::FILE* OpenFile(const std::string& path, const std::string& mode) {
    return std::fopen(path.c_str(), mode.c_str());
}

void EnumerateDirectory(const std::string& root, const PathCallback& onFolder, const PathCallback& onFile) {
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        return;
    }
    const fs::recursive_directory_iterator end;
    const std::string prefix = StripTrailingSlashes(root) == "/" ? "" : StripTrailingSlashes(root);
    while (it != end) {
        const fs::path relative = it->path().lexically_relative(root);
        const std::string relativeText = relative.generic_string();
        if (it.depth() == 0 && !relativeText.empty() && relativeText.front() == '.') {
            it.disable_recursion_pending();
        } else {
            const std::string full = prefix + "/" + relativeText;
            std::error_code statError;
            const fs::file_status status = fs::status(full, statError);
            if (!statError && fs::exists(status)) {
                if (fs::is_directory(status)) {
                    onFolder(full);
                } else {
                    onFile(full);
                }
            }
        }
        it.increment(ec);
        if (ec) {
            break;
        }
    }
}
