#pragma once
// A block of interleaved audio held as bytes (32-bit float samples in practice), with its channel
// count, bytes per sample, the stream position of its first frame and an end-of-stream flag.
// A plain value class; the host and the plug-ins share its layout and allocator.

#include <cstdint>
#include <vector>

class AudioSampleBuffer {
public:
    AudioSampleBuffer() = default;

    bool isEmpty() const { return data_.empty(); }
    // Bytes held.
    std::size_t size() const { return data_.size(); }
    // Bytes that fit without reallocation.
    std::size_t capacity() const { return data_.capacity(); }
    // Sets the size in bytes; added bytes are zero.
    void resize(std::size_t bytes);
    // Grows the capacity to at least `bytes`; never shrinks; size and content unchanged.
    void reserve(std::size_t bytes);
    // Resizes to `bytes` and sets every byte to `value`.
    void fill(std::uint8_t value, std::size_t bytes);
    // Pointer to the first byte; may be null while the buffer never held bytes.
    std::uint8_t* data() { return data_.data(); }
    const std::uint8_t* data() const { return data_.data(); }
    // Appends one byte.
    void append(std::uint8_t byte) { data_.push_back(byte); }
    // Appends `bytes` bytes from `source`.
    void append(const std::uint8_t* source, std::size_t bytes);
    // Size 0; capacity and the describing fields stay.
    void clear() { data_.clear(); }

    int getChannels() const { return channels; }
    void setChannels(int n) { channels = n; }
    int getFormatSize() const { return formatSize; }
    void setFormatSize(int bytes) { formatSize = bytes; }
    bool getIsEndFrame() const { return isEndFrame; }
    void setIsEndFrame(bool end) { isEndFrame = end; }

    std::int64_t samplePosition = 0;  // frame index of the first frame in its stream

private:
    int channels = 2;
    int formatSize = 4;
    std::vector<std::uint8_t> data_;
    bool isEndFrame = false;
};
