// WAV cache files: writer, reader, the shared owner and the naming rule.
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <limits>

#include "audioeditor/FileNameManage.h"
#include "audioeditor/WavThumb.h"
#include "audioeditor/WavReader.h"
#include "audioeditor/WavWriter.h"
#include "base/CLog.h"
#include "base/FileUtil.h"

namespace {

constexpr size_t kWavFilesStreamBufferSize = 1 << 20;

// Writes the bytes lowest first, as WAV requires, whatever the byte order of the machine: 44
// becomes 2C 00 00 00.
void putU32(char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void putU16(char* at, uint16_t value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>(value >> 8);
}

}  // namespace

// ---- WavWriter ----

uint32_t WavWriter::sizeField(int64_t bytes) {
    // The WAV size fields have 32 bits. A larger or negative size is stored as the highest value
    // instead of wrapping round; WavReader takes the length from the file size, so long files
    // still read fully.
    if (bytes < 0 || bytes > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(bytes);
}

WavWriter::WavWriter() : buffer_(std::make_unique<char[]>(kWavFilesStreamBufferSize)) {}

// Closes the file while buffer_ still exists, because the last bytes are flushed from it. The size
// fields are filled in by close() alone.
WavWriter::~WavWriter() {
    if (stream_.is_open()) {
        stream_.close();
    }
}

bool WavWriter::open(const std::string& path, int32_t sampleRate, int16_t channels, int32_t bitsPerSample) {
    if (sampleRate < 0 || channels < 0 || bitsPerSample < 0) {
        FW_LOG(LOG_WARN, "parameter error!");
        return false;
    }
    // The old file must be closed before pubsetbuf, as the effect of changing the buffer of an
    // open stream depends on the library. If the buffer is refused, writing goes on with the
    // stream's own.
    if (stream_.is_open()) {
        stream_.close();
    }
    stream_.clear();
    if (stream_.rdbuf()->pubsetbuf(buffer_.get(), kWavFilesStreamBufferSize) == nullptr) {
        FW_LOG(LOG_WARN, "wavOpen pubsetbuf faile!");
    }
    stream_.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!stream_.is_open() || stream_.fail()) {
        FW_LOG(LOG_WARN, "open file faile: %s", path.c_str());
        return false;
    }
    // Both size fields, at bytes 4 and 40, stay zero until close() knows the length.
    char header[kHeaderSize] = {};
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putU32(header + 16, 16);
    // Format tag 3 is IEEE float in WAV, matching the float samples that WavReader expects.
    putU16(header + 20, 3);
    putU16(header + 22, static_cast<uint16_t>(channels));
    putU32(header + 24, static_cast<uint32_t>(sampleRate));
    // Bytes per second: 48000 Hz, 1 channel and 32 bits give 48000 x 1 x 4 = 192000, with a block
    // size of 4 below.
    putU32(header + 28, static_cast<uint32_t>(sampleRate) * static_cast<uint32_t>(channels) *
                            static_cast<uint32_t>(bitsPerSample / 8));
    putU16(header + 32, static_cast<uint16_t>((channels * bitsPerSample) / 8));
    putU16(header + 34, static_cast<uint16_t>(bitsPerSample));
    std::memcpy(header + 36, "data", 4);
    stream_.write(header, kHeaderSize);
    return !stream_.fail();
}

int64_t WavWriter::write(const void* data, int32_t byteCount) {
    if (byteCount > 0) {
        stream_.write(static_cast<const char*>(data), byteCount);
    }
    if (stream_.fail() || !stream_.is_open()) {
        return -1;
    }
    // The position in the file, header included: 400 bytes written right after open() return 444.
    // A byteCount of 0 just asks for the position.
    return static_cast<int64_t>(stream_.tellp());
}

void WavWriter::close() {
    if (!stream_.is_open()) {
        return;
    }
    stream_.seekp(0, std::ios::end);
    // After a failed write the end is unknown; -1 then skips the size fields.
    const int64_t end = stream_.fail() ? -1 : static_cast<int64_t>(stream_.tellp());
    if (end >= kHeaderSize) {
        char field[4];
        // The data size leaves out the whole header, the RIFF size only its first 8 bytes. With
        // 1000 floats the file ends at 4044, so byte 40 gets 4000 and byte 4 gets 4036.
        putU32(field, sizeField(end - kHeaderSize));
        stream_.seekp(40);
        stream_.write(field, 4);
        putU32(field, sizeField(end - 8));
        stream_.seekp(4);
        stream_.write(field, 4);
    }
    stream_.flush();
    stream_.close();
}

// ---- WavReader ----

WavReader::WavReader() : buffer_(std::make_unique<char[]>(kWavFilesStreamBufferSize)) {}

WavReader::~WavReader() = default;

bool WavReader::open(const std::string& path) {
    if (stream_.is_open()) {
        stream_.close();
    }
    stream_.clear();
    opened_ = false;
    if (stream_.rdbuf()->pubsetbuf(buffer_.get(), kWavFilesStreamBufferSize) == nullptr) {
        FW_LOG(LOG_WARN, "WavReader open pubsetbuf faile!");
    }
    stream_.open(path, std::ios::binary | std::ios::in);
    if (!stream_.is_open()) {
        return false;
    }
    // Zero-filled, so a file too short for a header gives zero for the size bytes it lacks. Such a
    // file still counts as opened.
    unsigned char header[WavWriter::kHeaderSize] = {};
    stream_.read(reinterpret_cast<char*>(header), WavWriter::kHeaderSize);
    headerDataSize_ = static_cast<uint32_t>(header[40]) | (static_cast<uint32_t>(header[41]) << 8) |
                      (static_cast<uint32_t>(header[42]) << 16) | (static_cast<uint32_t>(header[43]) << 24);
    // A short read sets the fail bit, which would block later reads and seeks. After a full header
    // the stream stands at the first sample.
    stream_.clear();
    opened_ = true;
    return true;
}

int64_t WavReader::read(void* buffer, int64_t byteCount) {
    if (!opened_ || byteCount <= 0 || stream_.fail()) {
        return 0;
    }
    stream_.read(static_cast<char*>(buffer), byteCount);
    const int64_t got = static_cast<int64_t>(stream_.gcount());
    // Reading past the end sets eof and fail together. Clearing both keeps the reader usable,
    // while other errors stay and make the next read return 0.
    if (stream_.eof()) {
        stream_.clear();
    }
    return got;
}

void WavReader::seek(int64_t byteOffset) {
    if (!opened_) {
        return;
    }
    stream_.clear();
    stream_.seekg(WavWriter::kHeaderSize + byteOffset, std::ios::beg);
}

int64_t WavReader::dataSize() {
    if (!opened_) {
        return 0;
    }
    stream_.clear();
    stream_.seekg(0, std::ios::end);
    const int64_t end = static_cast<int64_t>(stream_.tellg());
    return end < WavWriter::kHeaderSize ? 0 : end - WavWriter::kHeaderSize;
}

void WavReader::close() {
    if (stream_.is_open()) {
        stream_.close();
    }
    opened_ = false;
}

// ---- FileNameManage ----

FileNameManage::~FileNameManage() {
    // The files live as long as this object: whoever drops the last reference deletes both from
    // disk. Empty paths and files already gone are passed over.
    for (const std::string* path : {&wavPath_, &thumbPath_}) {
        if (!path->empty() && FileExists(*path) && !RemoveFile(*path)) {
            FW_LOG(LOG_WARN, "remove file fail:%s.", path->c_str());
        }
    }
}

bool FileNameManage::setPaths(const std::string& wavPath, const std::string& thumbPath) {
    wavPath_ = wavPath;
    thumbPath_ = thumbPath;
    return true;
}

void FileNameManage::setSummary(std::shared_ptr<const WavSummary> summary) {
    const std::lock_guard<std::mutex> lock(summaryMutex_);
    summary_ = std::move(summary);
}

std::shared_ptr<const WavSummary> FileNameManage::getSummary() const {
    const std::lock_guard<std::mutex> lock(summaryMutex_);
    // The caller gets its own reference, so the summary stays valid even if setSummary() replaces
    // it meanwhile.
    return summary_;
}

std::string makeCacheFilePath(const std::string& folder, const std::string& prefix) {
    std::string name = folder + "/" + prefix + "fnXXXXXX";
    // mkstemp replaces the six X with a unique ending and creates the file, which reserves the
    // name. The empty file stays behind for a writer to overwrite.
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        FW_LOG(LOG_WARN, "audio-log:cannot create a cache file in %s", folder.c_str());
        return std::string();
    }
    ::close(fd);
    return name;
}
