#pragma once
// Writes a WAV cache file: a 44-byte RIFF/WAVE header (IEEE float) followed by the samples as given.
// The two size fields are 0 while the file is open and are filled in by `close`; a field that would
// pass 32 bits is written as 0xFFFFFFFF. Readers of the cache never depend on them: sample k is the
// float at byte 44 + 4k.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

class WavWriter {
public:
    WavWriter();
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False (logged) for a negative parameter or a file that cannot be created.
    bool open(const std::string& path, int32_t sampleRate, int16_t channels, int32_t bitsPerSample);
    // Appends the bytes; -1 when the stream failed, else the write position from the file's start.
    int64_t write(const void* data, int32_t byteCount);
    // Fills in the size fields and closes the file; nothing when no file is open.
    void close();

    static constexpr int64_t kHeaderSize = 44;
    // A header size field for `bytes`: the value, or 0xFFFFFFFF when it does not fit in 32 bits.
    static uint32_t sizeField(int64_t bytes);

private:
    std::ofstream stream_;
    std::unique_ptr<char[]> buffer_;
};
