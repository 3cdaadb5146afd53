#pragma once
// The shared owner of one WAV cache file and its thumb file. Every piece of audio that reads the
// file holds it through a std::shared_ptr; the last one to let go deletes both files. It also keeps
// the in-memory min/max summary of the file's samples once its thumb has been generated, which the
// waveform columns read instead of the samples.

#include <memory>
#include <mutex>
#include <string>

struct WavSummary;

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

    // The summary of the WAV file's samples; null until the thumb generation has attached one.
    void setSummary(std::shared_ptr<const WavSummary> summary);
    std::shared_ptr<const WavSummary> getSummary() const;

private:
    std::string wavPath_;
    std::string thumbPath_;
    mutable std::mutex summaryMutex_;
    std::shared_ptr<const WavSummary> summary_;
};

// Creates a new, empty file (mode 0600) named folder + "/" + prefix + "fn" + six random letters or
// digits and returns its path; the file is made exclusively, so no other name holder shares it.
// Empty when the folder does not take a new file.
std::string makeCacheFilePath(const std::string& folder, const std::string& prefix);
