// The catalogue operations of the LUT manager: look-ups, favourites, groups, thumbnails, deletion,
// loading and saving.

#include <algorithm>
#include <filesystem>

#include "attr/lut/LutFileNames.h"
#include "attr/lut/LutMgr.h"
#include "base/FileUtil.h"
#include "gl/CVideoFilterMgr.h"

namespace fs = std::filesystem;

using lut_files::isSafeFileName;
using lut_files::normalised;

namespace {

// The extension of the image's file name when it is 1 to 5 letters or digits, else "".
std::string imageExtension(const std::string& imagePath) {
    const std::string path = normalised(imagePath);
    // The folder part goes first so that a dot in a folder name does not count: "/a.b/photo"
    // leaves "photo", which has no extension, while "/a/x.tar.gz" gives "gz".
    const std::string file = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos) {
        return {};
    }
    const std::string extension = file.substr(dot + 1);
    // setThumbnail puts this text into a path, so only plain ASCII letters and digits pass; a name
    // ending in a dot yields "".
    const bool plain = !extension.empty() && extension.size() <= 5 &&
                       std::all_of(extension.begin(), extension.end(), [](unsigned char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                       });
    return plain ? extension : std::string();
}

}  // namespace

bool LutMgr::hasLut(const std::string& name) const {
    if (name.empty()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    return catalogue_.count(name) != 0;
}

LutInfo LutMgr::getLutInfo(const std::string& name) const {
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    const auto it = catalogue_.find(name);
    return it != catalogue_.end() ? it->second : LutInfo();
}

void LutMgr::storeLutInfo(const LutInfo& info) {
    if (info.name.empty()) {
        return;
    }
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    // Adds or overwrites, and leaves dirty_ alone: the setters below mark the change themselves.
    catalogue_[info.name] = info;
}

LutCatalogue LutMgr::getAllLutInfos() const {
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    return catalogue_;
}

LutInfo LutMgr::findLutByOriginalPath(const std::string& path) const {
    // Entries without an original path would otherwise match an empty argument.
    if (path.empty()) {
        return {};
    }
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    for (const auto& [name, info] : catalogue_) {
        // Plain string comparison: importLutFile records the normalised path, so another spelling
        // of the same file is not found.
        if (info.originalFilePath == path) {
            return info;
        }
    }
    return {};
}

void LutMgr::setFavorite(const std::string& name, bool favorite) {
    LutInfo info = getLutInfo(name);
    if (info.isEmpty()) {
        return;
    }
    info.favorite = favorite;
    storeLutInfo(info);
    // getLutInfo and storeLutInfo each lock catalogueMutex_, which is not recursive, so it can be
    // taken here only after both have returned.
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    dirty_ = true;
}

bool LutMgr::isFavorite(const std::string& name) const {
    return getLutInfo(name).favorite;
}

void LutMgr::addLutToCategory(const std::string& name, const std::string& category) {
    LutInfo info = getLutInfo(name);
    if (info.isEmpty() || category.empty()) {
        return;
    }
    // A group is listed once per LUT, however often it is added.
    if (std::find(info.categories.begin(), info.categories.end(), category) == info.categories.end()) {
        info.categories.push_back(category);
    }
    storeLutInfo(info);
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    dirty_ = true;
}

void LutMgr::removeLutFromCategory(const std::string& name, const std::string& category) {
    LutInfo info = getLutInfo(name);
    if (info.isEmpty()) {
        return;
    }
    // An entry that loses its last group stays in the catalogue; deleteLut is what decides to
    // remove it.
    const auto it = std::find(info.categories.begin(), info.categories.end(), category);
    if (it != info.categories.end()) {
        info.categories.erase(it);
    }
    storeLutInfo(info);
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    dirty_ = true;
}

std::string LutMgr::lutFilesPath() const {
    return CVideoFilterMgr::instance().getAppSupportPath() + "/LutFiles";
}

bool LutMgr::setThumbnail(const std::string& name, const std::string& imagePath) {
    LutInfo info = getLutInfo(name);
    if (info.isEmpty() || !isSafeFileName(name)) {
        return false;
    }
    const std::string folder = lutFilesPath();
    EnsureDirectory(folder);
    const std::string target = folder + "/" + name + "." + imageExtension(imagePath);
    std::error_code error;
    // When the image already is the target, the steps below would delete it before copying from
    // it. A target that does not exist yet compares as not equivalent.
    const bool alreadyThere = fs::equivalent(imagePath, target, error) && !error;
    // The order matters: the source must be a regular file and the target must lie in LutFiles
    // before an older thumbnail is deleted to make room for the copy.
    const bool copied = alreadyThere || (fs::is_regular_file(imagePath, error) && isInsideLutFiles(target) &&
                                         (!FileExists(target) || removeInsideLutFiles(target)) &&
                                         CopyFile(imagePath, target));
    info.thumbnail = copied ? target : imagePath;
    storeLutInfo(info);
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    dirty_ = true;
    return true;
}

void LutMgr::deleteLut(const std::string& name, const std::string& category) {
    // For a LUT in groups A and B, deleting it from A only drops that group; deleting it from B as
    // well leaves none, and the entry goes. One that may not be deleted loses the group, but
    // removeLut keeps its entry.
    bool remove = true;
    if (!category.empty()) {
        removeLutFromCategory(name, category);
        const LutInfo info = getLutInfo(name);
        remove = info.isEmpty() || info.categories.empty();
    }
    if (remove) {
        removeLut(name);
    }
    saveCatalogue();
}

bool LutMgr::removeLut(const std::string& name) {
    LutInfo removed;
    {
        std::lock_guard<std::mutex> lock(catalogueMutex_);
        const auto it = name.empty() ? catalogue_.end() : catalogue_.find(name);
        if (it == catalogue_.end() || !it->second.canBeDelete) {
            return false;
        }
        // The entry is moved out under the lock, so that releasing its GL objects and deleting its
        // files happen without blocking other catalogue calls.
        removed = std::move(it->second);
        catalogue_.erase(it);
    }
    removed.releaseGL();
    // A LUT stored later under this name then gets a build attempt of its own.
    forgetFailures({name});
    removeEntryFiles(removed);
    return true;
}

void LutMgr::removeEntryFiles(const LutInfo& entry) const {
    // The thumbnail may be the user's own image, recorded by setThumbnail when the copy failed;
    // the folder check leaves such a file in place.
    for (const std::string& path : {entry.copiedFilePath, entry.thumbnail}) {
        if (!path.empty()) {
            removeInsideLutFiles(path);
        }
    }
}

bool LutMgr::isInsideLutFiles(const std::string& path) const {
    const std::string file = normalised(path);
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) {
        return false;
    }
    const std::string leaf = file.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") {
        return false;
    }
    std::error_code error;
    // Resolving links needs an existing folder; without LutFiles the answer is false.
    const fs::path folder = fs::canonical(lutFilesPath(), error);
    if (error) {
        return false;
    }
    // Only the parent is resolved, so a target not yet written can be tested too, and a link is
    // judged by where it lies. A file in a subfolder fails, as its parent is not LutFiles itself.
    const fs::path parent = fs::canonical(file.substr(0, slash), error);
    return !error && parent == folder;
}

bool LutMgr::removeInsideLutFiles(const std::string& path) const {
    return isInsideLutFiles(path) && RemoveFile(normalised(path));
}

void LutMgr::loadCatalogue() {
    LutCatalogue loaded = jsonLoader_.load();
    {
        std::lock_guard<std::mutex> lock(catalogueMutex_);
        // The file is read before locking, and the old entries, now in the local, are destroyed
        // after the lock is released.
        catalogue_.swap(loaded);
    }
    forgetFailures({});
}

bool LutMgr::saveCatalogue() {
    // Lock order is saveMutex_, then catalogueMutex_. The latter is held only for the copy and the
    // counter, so look-ups continue during the write.
    std::lock_guard<std::mutex> saving(saveMutex_);
    LutCatalogue copy = getAllLutInfos();
    const bool saved = jsonLoader_.save(std::move(copy));
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    if (saved) {
        ++saveCount_;
    }
    return saved;
}

void LutMgr::saveIfDirty() {
    bool dirty = false;
    {
        std::lock_guard<std::mutex> lock(catalogueMutex_);
        dirty = dirty_;
        // Read and cleared in one step before saving: a change made during the write sets the flag
        // again and is picked up by the next call.
        dirty_ = false;
    }
    if (dirty) {
        saveCatalogue();
    }
}

bool LutMgr::isDirty() const {
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    return dirty_;
}

int LutMgr::saveCount() const {
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    return saveCount_;
}
