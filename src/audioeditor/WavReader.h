#pragma once
// Reads the samples of a WAV cache file. The header is skipped, not parsed: sample k is the float at
// byte 44 + 4k and the file holds (size - 44) / 4 samples.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

class WavReader {
public:
    WavReader();
    ~WavReader();
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    bool open(const std::string& path);
    // Bytes actually read: fewer at the end, 0 after a failed open or seek.
    int64_t read(void* buffer, int64_t byteCount);
    // Positions the stream at byte 44 + byteOffset (callers pass 4 x a sample index).
    void seek(int64_t byteOffset);
    // File size minus 44; leaves the read position at the end (seek before reading).
    int64_t dataSize();
    void close();
    bool isOpened() const { return opened_; }
    uint32_t headerDataSize() const { return headerDataSize_; }

private:
    std::ifstream stream_;
    std::unique_ptr<char[]> buffer_;
    uint32_t headerDataSize_ = 0;
    bool opened_ = false;
};
