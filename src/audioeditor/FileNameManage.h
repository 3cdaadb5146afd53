#pragma once
// The shared owner of one WAV cache file and its thumb file. Every piece of audio that reads the
// file holds it through a std::shared_ptr; the last one to let go deletes both files.

#include <string>

// Cache file name prefixes.
inline constexpr const char* WAV_PREFIX = "wav";
inline constexpr const char* THUMB_PREFIX = "thb";

class FileNameManage {
public:
    FileNameManage() = default;
    ~FileNameManage();
    FileNameManage(const FileNameManage&) = delete;
    FileNameManage& operator=(const FileNameManage&) = delete;

    bool setPaths(const std::string& wavPath, const std::string& thumbPath);
    void setWavPath(const std::string& path) { wavPath_ = path; }
    void setThumbPath(const std::string& path) { thumbPath_ = path; }
    std::string getWavPath() const { return wavPath_; }
    std::string getThumbPath() const { return thumbPath_; }

private:
    std::string wavPath_;
    std::string thumbPath_;
};

// Creates a new, empty file (mode 0600) named folder + "/" + prefix + "fn" + six random letters or
// digits and returns its path; the file is made exclusively, so no other name holder shares it.
// Empty when the folder does not take a new file.
std::string makeCacheFilePath(const std::string& folder, const std::string& prefix);
