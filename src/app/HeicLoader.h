#pragma once
// The HEIC picture loader: opens a HEIF file (ISO/IEC 23008-12) through libheif, decodes its primary
// picture (libheif assembles grid pictures from their tiles) into one AV_PIX_FMT_YUVJ420P frame and
// reads the EXIF orientation of its "Exif" item.
//
// The frame's colours read as libheif reads the file: by the matrix and range of its nclx colour
// description, or of libheif's default one (BT.601, full range) when it has none (no colour box, or
// an ICC profile only). Limited-range samples are widened to full range; a matrix that the player
// cannot read is converted by libheif itself, through RGB, to BT.601. The frame and GetColour carry
// the matrix, primaries and transfer.
//
// Failures are thrown as MyException, a plain value type that never leaves the application core:
// HeicMediaInfo and the player catch it. Every file is untrusted: reads and seeks stay inside the
// file, and pictures above 16384 x 16384 are refused before anything is decoded.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frame/CColorParameter.h"

struct AVFrame;
struct heif_context;

// A loader failure: one of the loader's error texts, the step that failed, the loader's source
// name and the line.
class MyException {
public:
    MyException(std::string message, std::string function, std::string file, int line)
        : message_(std::move(message)), function_(std::move(function)), file_(std::move(file)), line_(line) {}

    const std::string& Message() const { return message_; }
    const std::string& Function() const { return function_; }
    const std::string& File() const { return file_; }
    int Line() const { return line_; }

private:
    std::string message_;
    std::string function_;
    std::string file_;
    int line_ = 0;
};

// Codes of the loader's error table (HeicErrorText gives their texts).
enum HeicError : int {
    HEIC_OK = 0,
    HEIC_FILE_HEADER_ERROR = 6,
    HEIC_FILE_OPEN_ERROR = 7,
    HEIC_FILE_READ_ERROR = 8,
    HEIC_INVALID_FUNCTION_PARAMETER = 12,
    HEIC_INVALID_ITEM_ID = 14,
    HEIC_INVALID_MEDIA_FORMAT = 17,
    HEIC_MEDIA_PARSING_ERROR = 24,
    HEIC_PRIMARY_ITEM_NOT_SET = 26,
    HEIC_UNINITIALIZED = 28,
    HEIC_UNSUPPORTED_CODE_TYPE = 30,
    HEIC_INVALID_EXIF_DATA = 31,
    HEIC_ALLOCATOR_ERROR = 32,
    HEIC_HEVC_HEAD_ERROR = 33,
    HEIC_DECODE_ERROR = 39,
};

// The table text of a code; 41 and above (and negative codes) give "UNKNOWN ERROR TYPE".
const char* HeicErrorText(int code);

// The loader's input: a file read through a buffered FILE with an 8192-byte buffer. Only offsets
// inside [0, size] can be reached.
class FileStreamInterface {
public:
    explicit FileStreamInterface(const std::string& path);
    ~FileStreamInterface();
    FileStreamInterface(const FileStreamInterface&) = delete;
    FileStreamInterface& operator=(const FileStreamInterface&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // Bytes read (0 without a file); advances the position by them.
    int64_t read(void* buffer, int64_t count);
    // False without a file or for an offset outside [0, size].
    bool absoluteSeek(int64_t offset);
    int64_t tell() const { return file_ != nullptr ? position_ : 0; }
    // -1 when unknown (the file could not be opened).
    int64_t size() const { return size_; }

private:
    FILE* file_ = nullptr;
    int64_t position_ = 0;
    int64_t size_ = -1;
    char buffer_[8192] = {};
};

class HeicLoader {
public:
    // The largest width and height the loader decodes.
    static constexpr int kMaximumSide = 16384;

    HeicLoader();
    ~HeicLoader();
    HeicLoader(const HeicLoader&) = delete;
    HeicLoader& operator=(const HeicLoader&) = delete;

    // Opens the file and loads it (Load). Throws MyException.
    void Open(const std::string& path);
    // 0, 90, 180 or 270 from the EXIF orientation; 0 without EXIF data or when it cannot be read.
    int GetRotation() const;
    // The whole picture as a new AV_PIX_FMT_YUVJ420P frame the caller frees. Throws MyException.
    AVFrame* GetFrame() const;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // FFmpeg's id of the pictures' codec (HEVC) once loaded, 0 before.
    int GetCodecId() const { return codecId_; }
    // How the frame's samples read (FFmpeg's codes; full range) once loaded.
    const CColorParameter& GetColour() const { return colour_; }
    const std::vector<uint8_t>& GetExifData() const { return exif_; }

private:
    void Load();
    void ReadExif(const struct heif_image_handle* handle);
    void GetImageData(const struct heif_image_handle* handle);

    std::unique_ptr<FileStreamInterface> stream_;
    heif_context* reader_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> exif_;
    int codecId_ = 0;
    AVFrame* picture_ = nullptr;  // the decoded primary picture, YUVJ420P
    CColorParameter colour_;
};
