// Import of LUT files into the catalogue, one at a time or as a list on an import thread.

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <OpenColorIO/OpenColorIO.h>

#include "attr/lut/LutFileCheck.h"
#include "attr/lut/LutFileNames.h"
#include "attr/lut/LutMgr.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "base/Md5.h"
#include "gl/ShaderCompiler.h"

using lut_files::isSafeFileName;
using lut_files::normalised;

namespace {

// The text between the last "/" and the last "." of a normalised path.
std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    return path.substr(start, dot == std::string::npos || dot < start ? std::string::npos : dot - start);
}

}  // namespace

bool LutMgr::computeFileMd5(const std::string& path, uint8_t digest[16]) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    const std::string content = ReadFileToString(path);
    ComputeMD5(content.data(), content.size(), digest);
    return true;
}

LutMgr::Md5 LutMgr::md5Words(const uint8_t digest[16]) {
    Md5 words{0, 0};
    for (int word = 0; word < 2; ++word) {
        for (int i = 7; i >= 0; --i) {
            words[word] = (words[word] << 8) | digest[word * 8 + i];
        }
    }
    return words;
}

LutInfo LutMgr::findLutByMd5(const Md5& digest) const {
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    for (const auto& [name, info] : catalogue_) {
        if (info.md5 == digest) {
            return info;
        }
    }
    return {};
}

std::string LutMgr::makeUniqueName(const std::string& name) const {
    if (name.empty()) {
        return name;
    }
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    std::string candidate = name;
    for (int suffix = 1; catalogue_.count(candidate) != 0; ++suffix) {
        candidate = name + std::to_string(suffix);
    }
    return candidate;
}

void LutMgr::replaceLut(LutInfo newEntry, const LutInfo& oldEntry) {
    if (newEntry.name.empty()) {
        newEntry.releaseGL();
        return;
    }
    LutInfo replaced;
    {
        std::lock_guard<std::mutex> lock(catalogueMutex_);
        if (!oldEntry.name.empty()) {
            const auto it = catalogue_.find(oldEntry.name);
            if (it != catalogue_.end()) {
                replaced = std::move(it->second);
                catalogue_.erase(it);
            }
        }
        catalogue_[newEntry.name] = newEntry;
    }
    replaced.releaseGL();
    forgetFailures({newEntry.name, oldEntry.name});
    if (!oldEntry.name.empty()) {
        removeEntryFiles(oldEntry);
    }
}

std::string LutMgr::importLutFile(std::string& path, const std::string& group, bool batch) {
    std::error_code error;
    // "\" is no separator here: normalise before looking for the file.
    path = normalised(path);
    if (path.empty() || !isConfigLoaded() || !FileExists(path)) {
        return {};
    }
    const std::string extension = lut_files::lowerExtension(path);
    const std::string candidate = "Z-" + baseName(path);
    if ((extension != "cube" && extension != "3dl") || !std::filesystem::is_regular_file(path, error) ||
        !isSafeFileName(candidate)) {
        return {};
    }
    // The reader sizes its tables from what the file declares: a hostile size is refused first.
    // The text is read once, for the check and for the content digest.
    std::string text;
    std::string refusal = ReadWholeFile(path, text) ? std::string() : "the file cannot be read";
    if (!refusal.empty() || !lut_files::checkLutText(text, extension, refusal)) {
        FW_LOG(LOG_WARN, "Lut file refused: %s (%s)", path.c_str(), refusal.c_str());
        return {};
    }
    uint8_t digest[16] = {};
    ComputeMD5(text.data(), text.size(), digest);
    bin_->deleteRetired();  // the compile context is current
    const Md5 md5 = md5Words(digest);
    const LutInfo existing = findLutByMd5(md5);
    if (!existing.isEmpty()) {
        // Known content keeps its name: projects refer to LUTs by name.
        if (existing.canBeDelete) {
            addLutToCategory(existing.name, group);
        }
        return existing.name;
    }

    LutInfo entry;
    entry.name = makeUniqueName(candidate);
    entry.originalFilePath = path;
    entry.md5 = md5;
    const std::string folder = lutFilesPath();
    const std::string target = folder + "/" + entry.name + "." + extension;
    EnsureDirectory(folder);
    // A file left under this name belongs to no entry: never let the new LUT read it.
    const bool targetFree = !FileExists(target) || removeInsideLutFiles(target);
    // The copy is what OpenColorIO reads: the file itself, or its tables without the lines the
    // reader refuses.
    const std::string readable = lut_files::readerText(text, extension);
    if (targetFree && isInsideLutFiles(target) &&
        (readable == text ? CopyFile(path, target) : WriteStringToFile(readable, target))) {
        entry.copiedFilePath = target;
    } else {
        FW_LOG(LOG_WARN, "Lut file copy failed, src: %s, tar: %s.", path.c_str(), target.c_str());
    }
    // OCIO keeps files it read by path; a path in LutFiles may now hold other content.
    OCIO_NAMESPACE::ClearAllCaches();
    addLutColorSpace(entry);
    if (!buildLutShader(entry)) {
        if (!entry.copiedFilePath.empty()) {
            removeInsideLutFiles(entry.copiedFilePath);
        }
        return {};
    }
    if (!group.empty()) {
        entry.categories.push_back(group);
    }
    const std::string name = entry.name;
    replaceLut(std::move(entry), LutInfo());
    if (!batch) {
        saveCatalogue();
    }
    return name;
}

void LutMgr::setImportDelay(std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> lock(importMutex_);
    importDelay_ = delay;
}

void LutMgr::startImport(const std::vector<std::string>& paths, const std::string& group) {
    std::lock_guard<std::mutex> lock(importMutex_);
    importThreads_.emplace_back(
        [this, paths, group](std::stop_token token) { importLoop(token, paths, group); });
}

void LutMgr::importLoop(std::stop_token stopToken, std::vector<std::string> paths, std::string group) {
    std::chrono::milliseconds delay{0};
    {
        std::lock_guard<std::mutex> lock(importMutex_);
        delay = importDelay_;
    }
    {
        // The wait ends early when the manager stops.
        std::mutex waitMutex;
        std::condition_variable_any wake;
        std::unique_lock<std::mutex> lock(waitMutex);
        wake.wait_for(lock, stopToken, delay, [] { return false; });
    }
    std::vector<std::string> imported;
    std::vector<std::string> failed;
    ShaderCompiler& compiler = ShaderCompiler::instance();
    compiler.makeCurrent();
    const size_t count = paths.size();
    for (size_t i = 0; i < count && !stopToken.stop_requested(); ++i) {
        const double fraction = static_cast<double>(i + 1) / static_cast<double>(count);
        std::string path = paths[i];
        const std::string name = importLutFile(path, group, true);
        if (!name.empty()) {
            imported.push_back(name);
            notifyImportProgress(name, true, fraction);
        } else {
            const std::string base = baseName(normalised(paths[i]));
            failed.push_back(base);
            notifyImportProgress(base, false, fraction);
        }
    }
    bin_->deleteRetired();
    compiler.doneCurrent();
    saveCatalogue();
    notifyImportDone(imported, failed);
}
