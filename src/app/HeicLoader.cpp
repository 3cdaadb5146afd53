/*
 * Turns an HEVC-coded HEIC file into one full-range YUVJ420P frame with its colour description and
 * EXIF bytes. Open() makes the stream, and Load() then runs a brand check, libheif's parse through
 * callbacks over that stream, ReadExif() and GetImageData(), which decodes and converts the
 * primary picture. The results stay in members, so GetFrame() needs a Load() that succeeded, and
 * GetRotation() works on the EXIF bytes stored by it. Failures leave as MyException, but an EXIF
 * block that does not parse in GetRotation() is just logged.
 */
#include "app/HeicLoader.h"

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <libheif/heif.h>

#include <array>
#include <cstring>
#include <mutex>

#include "app/ExifReader.h"
#include "app/FFmpegDecodeHelpers.h"
#include "base/CLog.h"

namespace {

// The source name the loader's exceptions carry.
constexpr const char* kSourceName = "../heic/filestream";

// The position of a text is its error code, as HeicErrorText() indexes with the code: an entry put
// in the middle would shift the meaning of every code after it.
constexpr std::array<const char*, 41> kErrorTexts = {
    "OK",
    "ALLOCATOR ALREADY SET",
    "ALREADY INITIALIZED",
    "BRANDS NOT SET",
    "BUFFER SIZE TOO SMALL",
    "DECODER CONFIGURATION ERROR",
    "FILE HEADER ERROR",
    "FILE OPEN ERROR",
    "FILE READ ERROR",
    "FTYP ALREADY WRITTEN",
    "HIDDEN PRIMARY ITEM",
    "INVALID CONTEXT ID",
    "INVALID FUNCTION PARAMETER",
    "INVALID GROUP ID",
    "INVALID ITEM ID",
    "INVALID MEDIADATA ID",
    "INVALID METADATAITEM ID",
    "INVALID MEDIA FORMAT",
    "INVALID PROPERTY INDEX",
    "INVALID REFERENCE COUNT",
    "INVALID SAMPLE DESCRIPTION INDEX",
    "INVALID SEQUENCE ID",
    "INVALID DECODER CONFIG ID",
    "INVALID SEQUENCE IMAGE ID",
    "MEDIA PARSING ERROR",
    "NOT APPLICABLE",
    "PRIMARY ITEM NOT SET",
    "PROTECTED ITEM",
    "UNINITIALIZED",
    "UNPROTECTED ITEM",
    "UNSUPPORTED CODE TYPE",
    "INVALID EXIF DATA",
    "ALLOCATOR ERROR",
    "HEVC HEADlERROR",
    "CODEC NOT FOUND",
    "PARSER NOT FOUND",
    "ALLOCATE CODEC CONTEXT ERROR",
    "COULD NOT OPEN CODEC",
    "PARSER ERROR",
    "DECODE ERROR",
    "DECODER ERROR",
};

// One past the last index (0 to 40), so HeicErrorText() answers with its text for unknown codes.
// It has to move along when the table grows, or it would name a real entry.
constexpr int kUnknownError = 41;

[[noreturn]] void Throw(int code, const char* function, int line) {
    throw MyException(HeicErrorText(code), function, kSourceName, line);
}

[[noreturn]] void ThrowText(const std::string& text, const char* function, int line) {
    throw MyException(text, function, kSourceName, line);
}

// The loader's table entry for a libheif failure.
int MapHeifError(const heif_error& error) {
    // Several libheif errors share one entry, and the subcode counts just for invalid input and
    // usage errors: a missing pitm box gives HEIC_PRIMARY_ITEM_NOT_SET, an unlisted subcode of
    // invalid input HEIC_MEDIA_PARSING_ERROR.
    switch (error.code) {
        case heif_error_Ok:
            return HEIC_OK;
        case heif_error_Input_does_not_exist:
            return HEIC_FILE_OPEN_ERROR;
        case heif_error_Invalid_input:
            switch (error.subcode) {
                case heif_suberror_End_of_data:
                    return HEIC_FILE_READ_ERROR;
                case heif_suberror_No_ftyp_box:
                    return HEIC_FILE_HEADER_ERROR;
                case heif_suberror_No_pitm_box:
                case heif_suberror_No_or_invalid_primary_item:
                    return HEIC_PRIMARY_ITEM_NOT_SET;
                case heif_suberror_No_hvcC_box:
                    return HEIC_HEVC_HEAD_ERROR;
                case heif_suberror_Nonexisting_item_referenced:
                    return HEIC_INVALID_ITEM_ID;
                default:
                    return HEIC_MEDIA_PARSING_ERROR;
            }
        case heif_error_Unsupported_filetype:
            return HEIC_FILE_HEADER_ERROR;
        case heif_error_Unsupported_feature:
            return HEIC_UNSUPPORTED_CODE_TYPE;
        case heif_error_Usage_error:
            return error.subcode == heif_suberror_Nonexisting_item_referenced ? HEIC_INVALID_ITEM_ID
                                                                               : HEIC_INVALID_FUNCTION_PARAMETER;
        case heif_error_Memory_allocation_error:
            return HEIC_ALLOCATOR_ERROR;
        case heif_error_Decoder_plugin_error:
            // The HEVC decoder refuses a picture whose parameter sets are missing or broken.
            return HEIC_HEVC_HEAD_ERROR;
        default:
            return kUnknownError;
    }
}

void ThrowIfFailed(const heif_error& error, const char* function, int line) {
    if (error.code != heif_error_Ok) {
        FW_LOG(LOG_WARN, "heif: %s (%d.%d)", error.message != nullptr ? error.message : "",
               static_cast<int>(error.code), static_cast<int>(error.subcode));
        Throw(MapHeifError(error), function, line);
    }
}

void InitLibheifOnce() {
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

// libheif's reader over a FileStreamInterface.
int64_t ReaderPosition(void* user) {
    return static_cast<FileStreamInterface*>(user)->tell();
}

int ReaderRead(void* data, size_t size, void* user) {
    auto* stream = static_cast<FileStreamInterface*>(user);
    const auto count = static_cast<int64_t>(size);
    // libheif expects 0 for success, and a short read counts as failure. The sign test refuses a
    // size too large for int64_t; a size of 0 succeeds, as read() returns 0 for it.
    return count >= 0 && stream->read(data, count) == count ? 0 : 1;
}

int ReaderSeek(int64_t position, void* user) {
    return static_cast<FileStreamInterface*>(user)->absoluteSeek(position) ? 0 : 1;
}

heif_reader_grow_status ReaderWait(int64_t targetSize, void* user) {
    const int64_t size = static_cast<FileStreamInterface*>(user)->size();
    // Nothing is waited for, as the whole file is there already. A target equal to the size is
    // reached, one byte more is beyond the end.
    return targetSize >= 0 && targetSize <= size ? heif_reader_grow_status_size_reached
                                                 : heif_reader_grow_status_size_beyond_eof;
}

constexpr heif_reader kReader = {1, &ReaderPosition, &ReaderRead, &ReaderSeek, &ReaderWait};

// True when the file's "ftyp" box names an HEVC brand (major or compatible).
bool HasHevcBrand(FileStreamInterface& stream) {
    uint8_t header[256] = {};
    if (!stream.absoluteSeek(0)) {
        return false;
    }
    const int64_t got = stream.read(header, sizeof(header));
    stream.absoluteSeek(0);
    if (got < 16 || std::memcmp(header + 4, "ftyp", 4) != 0) {
        return false;
    }
    const uint32_t boxSize = (uint32_t{header[0]} << 24) | (uint32_t{header[1]} << 16) |
                             (uint32_t{header[2]} << 8) | uint32_t{header[3]};
    const int64_t end = std::min<int64_t>(got, boxSize);
    static constexpr const char* kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"};
    // The major brand stands at 8, the compatible brands from 16 on. In a box of 24 bytes the
    // offsets 8, 16 and 20 are tested, and 24 + 4 passes the end. Brands behind the first 256
    // bytes of the file are not looked at.
    for (int64_t at = 8; at + 4 <= end; at += 4) {
        if (at == 12) {
            continue;  // the minor version
        }
        for (const char* brand : kBrands) {
            if (std::memcmp(header + at, brand, 4) == 0) {
                return true;
            }
        }
    }
    return false;
}

struct HeifImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
using HeifImagePtr = std::unique_ptr<heif_image, HeifImageDeleter>;

struct HeifHandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
using HeifHandlePtr = std::unique_ptr<heif_image_handle, HeifHandleDeleter>;

// The FFmpeg layout of a decoded libheif picture, AV_PIX_FMT_NONE when there is none.
AVPixelFormat SourceFormat(const heif_image* image) {
    // A picture without a Y plane, such as an RGB one, has no usable bit depth here and ends as
    // AV_PIX_FMT_NONE. That is no failure yet: GetImageData() then asks libheif for RGB.
    const int bits = heif_image_get_bits_per_pixel_range(image, heif_channel_Y);
    const heif_colorspace space = heif_image_get_colorspace(image);
    const heif_chroma chroma = heif_image_get_chroma_format(image);
    if (space == heif_colorspace_monochrome || chroma == heif_chroma_monochrome) {
        return bits == 8 ? AV_PIX_FMT_GRAY8 : bits == 10 ? AV_PIX_FMT_GRAY10LE : bits == 12 ? AV_PIX_FMT_GRAY12LE
                                                                                            : AV_PIX_FMT_NONE;
    }
    if (space != heif_colorspace_YCbCr) {
        return AV_PIX_FMT_NONE;
    }
    switch (chroma) {
        case heif_chroma_420:
            return bits == 8 ? AV_PIX_FMT_YUV420P : bits == 10 ? AV_PIX_FMT_YUV420P10LE
                                                  : bits == 12 ? AV_PIX_FMT_YUV420P12LE
                                                               : AV_PIX_FMT_NONE;
        case heif_chroma_422:
            return bits == 8 ? AV_PIX_FMT_YUV422P : bits == 10 ? AV_PIX_FMT_YUV422P10LE
                                                  : bits == 12 ? AV_PIX_FMT_YUV422P12LE
                                                               : AV_PIX_FMT_NONE;
        case heif_chroma_444:
            return bits == 8 ? AV_PIX_FMT_YUV444P : bits == 10 ? AV_PIX_FMT_YUV444P10LE
                                                  : bits == 12 ? AV_PIX_FMT_YUV444P12LE
                                                               : AV_PIX_FMT_NONE;
        default:
            return AV_PIX_FMT_NONE;
    }
}

// A new YUVJ420P frame of the decoded picture, whose samples are in full range when `fullRange`:
// copied plane by plane when it already is full-range 8-bit 4:2:0, converted with swscale otherwise
// (the matrix stays; limited range is widened). An RGB source (AV_PIX_FMT_RGB24) becomes BT.601.
AVFrame* ToYuvj420(const heif_image* image, AVPixelFormat source, bool fullRange, const char* function) {
    const bool rgb = source == AV_PIX_FMT_RGB24;
    const heif_channel first = rgb ? heif_channel_interleaved : heif_channel_Y;
    const int width = heif_image_get_width(image, first);
    const int height = heif_image_get_height(image, first);
    if (width <= 0 || height <= 0) {
        Throw(HEIC_DECODE_ERROR, function, __LINE__);
    }
    FramePtr frame(av_frame_alloc());
    if (frame == nullptr) {
        ThrowText(FFmpegErrorText(AVERROR(ENOMEM)), function, __LINE__);
    }
    frame->format = AV_PIX_FMT_YUVJ420P;
    frame->width = width;
    frame->height = height;
    frame->color_range = AVCOL_RANGE_JPEG;
    const int rc = av_frame_get_buffer(frame.get(), 32);
    if (rc < 0) {
        ThrowText(FFmpegErrorText(rc), function, __LINE__);
    }

    const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    // RGB and grey have one plane; the other pointers stay null, and for grey swscale fills the
    // chroma with its neutral value.
    const int planeCount = rgb || source == AV_PIX_FMT_GRAY8 || source == AV_PIX_FMT_GRAY10LE ||
                                   source == AV_PIX_FMT_GRAY12LE
                               ? 1
                               : 3;
    for (int p = 0; p < planeCount; ++p) {
        planes[p] = heif_image_get_plane_readonly(image, rgb ? heif_channel_interleaved : channels[p], &strides[p]);
        if (planes[p] == nullptr) {
            Throw(HEIC_DECODE_ERROR, function, __LINE__);
        }
    }

    // Limited-range samples cannot take this path even in the same layout, as the frame is
    // labelled full range and would look washed out.
    if (source == AV_PIX_FMT_YUV420P && fullRange) {
        for (int p = 0; p < 3; ++p) {
            // Chroma is half the size, rounded up: a picture 5 wide has 3 chroma samples per row,
            // and a plain 5 / 2 would lose the last column. The check below refuses a smaller
            // plane instead of reading past its end.
            const int planeWidth = p == 0 ? width : (width + 1) / 2;
            const int planeHeight = p == 0 ? height : (height + 1) / 2;
            if (heif_image_get_width(image, channels[p]) < planeWidth ||
                heif_image_get_height(image, channels[p]) < planeHeight) {
                Throw(HEIC_DECODE_ERROR, function, __LINE__);
            }
            // Row by row, because libheif's stride and FFmpeg's linesize may differ.
            for (int row = 0; row < planeHeight; ++row) {
                std::memcpy(frame->data[p] + static_cast<ptrdiff_t>(row) * frame->linesize[p],
                            planes[p] + static_cast<ptrdiff_t>(row) * strides[p], static_cast<size_t>(planeWidth));
            }
        }
        return frame.release();
    }

    // The picture keeps its size, so at most the chroma is resampled. SWS_FULL_CHR_H_INP makes it
    // from all the RGB pixels of a row.
    SwsContext* scaler = sws_getContext(width, height, source, width, height, AV_PIX_FMT_YUVJ420P,
                                        SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP,
                                        nullptr, nullptr, nullptr);
    if (scaler == nullptr) {
        ThrowText("Impossible to create scale context for the conversion", function, __LINE__);
    }
    // The source's range as the file says (swscale would take it from the layout's name); between two
    // YUV layouts the matrix does not change, from RGB it is BT.601.
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    // The source's range comes first, then the target's, which is full: limited 8-bit luma of 16
    // becomes 0 and 235 becomes 255. The last three values are neutral: brightness 0, contrast and
    // saturation 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(scaler, coefficients, rgb || fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    sws_scale(scaler, planes, strides, 0, height, frame->data, frame->linesize);
    sws_freeContext(scaler);
    return frame.release();
}

struct NclxDeleter {
    void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};
using NclxPtr = std::unique_ptr<heif_color_profile_nclx, NclxDeleter>;

// The nclx description libheif reads the picture's samples with: the decoded picture's, the file's,
// or libheif's default one.
NclxPtr ColourDescription(const heif_image* image, const heif_image_handle* handle) {
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_get_nclx_color_profile(image, &nclx).code == heif_error_Ok && nclx != nullptr) {
        return NclxPtr(nclx);
    }
    nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx != nullptr) {
        return NclxPtr(nclx);
    }
    return NclxPtr(heif_nclx_color_profile_alloc());
}

// The matrices the player reads as libheif does; others are converted through RGB. (libheif reads
// an unspecified matrix as BT.601.)
bool PlayerReadsMatrix(int matrix) {
    // Samples in a matrix listed here go out without the RGB detour, and its number is handed on
    // in colour_.matrix (unspecified as BT.601), so an entry is right only if the player converts
    // with it.
    return matrix == heif_matrix_coefficients_ITU_R_BT_709_5 || matrix == heif_matrix_coefficients_unspecified ||
           matrix == heif_matrix_coefficients_ITU_R_BT_470_6_System_B_G ||
           matrix == heif_matrix_coefficients_ITU_R_BT_601_6 ||
           matrix == heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance;
}

}  // namespace

const char* HeicErrorText(int code) {
    // The range test comes before the cast, which would turn a negative code into a huge index. 40
    // gives "DECODER ERROR", 41 and -1 the unknown text.
    if (code < 0 || code >= static_cast<int>(kErrorTexts.size())) {
        return "UNKNOWN ERROR TYPE";
    }
    return kErrorTexts[static_cast<size_t>(code)];
}

// ---- FileStreamInterface -------------------------------------------------------------------------

FileStreamInterface::FileStreamInterface(const std::string& path) {
    // The constructor does not throw: on failure file_ is null, and Load() reports it after asking
    // IsOpen().
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        return;
    }
    if (fseeko(file_, 0, SEEK_END) == 0) {
        size_ = ftello(file_);
    }
    if (size_ >= 0 && fseeko(file_, 0, SEEK_SET) == 0) {
        setvbuf(file_, buffer_, _IOFBF, sizeof(buffer_));
    } else {
        size_ = -1;
        std::fclose(file_);
        file_ = nullptr;
    }
}

FileStreamInterface::~FileStreamInterface() {
    if (file_ != nullptr) {
        // The stdio buffer is a member, so the file has to be closed here, while the object still
        // exists.
        std::fclose(file_);
    }
}

int64_t FileStreamInterface::read(void* buffer, int64_t count) {
    if (file_ == nullptr || buffer == nullptr || count <= 0) {
        return 0;
    }
    // At the end of the file fewer bytes come back than were asked for, possibly 0, so callers
    // compare the counts.
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(count), file_);
    position_ += static_cast<int64_t>(got);
    return static_cast<int64_t>(got);
}

bool FileStreamInterface::absoluteSeek(int64_t offset) {
    // fseeko would accept a place past the end, so the bound is tested here. An offset equal to
    // size_ is allowed and leaves nothing to read. position_ changes just when the seek worked.
    if (file_ == nullptr || offset < 0 || offset > size_) {
        return false;
    }
    if (fseeko(file_, offset, SEEK_SET) != 0) {
        return false;
    }
    position_ = offset;
    return true;
}

// ---- HeicLoader ----------------------------------------------------------------------------------

HeicLoader::HeicLoader() {
    InitLibheifOnce();
}

HeicLoader::~HeicLoader() {
    // av_frame_free accepts a null picture_. The libheif context goes before stream_, a member
    // destroyed after this body, because it was given a raw pointer to the stream.
    av_frame_free(&picture_);
    if (reader_ != nullptr) {
        heif_context_free(reader_);
    }
}

void HeicLoader::Open(const std::string& path) {
    stream_ = std::make_unique<FileStreamInterface>(path);
    Load();
}

void HeicLoader::Load() {
    if (stream_ == nullptr) {
        Throw(HEIC_ALLOCATOR_ERROR, "Load", __LINE__);
    }
    if (!stream_->IsOpen()) {
        Throw(HEIC_FILE_OPEN_ERROR, "Load", __LINE__);
    }
    if (reader_ != nullptr) {
        heif_context_free(reader_);
    }
    reader_ = heif_context_alloc();
    if (reader_ == nullptr) {
        Throw(HEIC_ALLOCATOR_ERROR, "Load", __LINE__);
    }
    // Tested first but acted on after the parse, so a file that libheif itself rejects reports
    // libheif's more exact error.
    const bool hevc = HasHevcBrand(*stream_);
    // stream_ and the static kReader outlive this call, as libheif may still read through them
    // while decoding.
    ThrowIfFailed(heif_context_read_from_reader(reader_, &kReader, stream_.get(), nullptr), "Load", __LINE__);
    if (!hevc) {
        // No HEVC picture to decode (another codec, or no brand that promises one).
        Throw(HEIC_FILE_READ_ERROR, "Load", __LINE__);
    }
    heif_image_handle* raw = nullptr;
    ThrowIfFailed(heif_context_get_primary_image_handle(reader_, &raw), "Load", __LINE__);
    HeifHandlePtr handle(raw);
    ReadExif(handle.get());
    GetImageData(handle.get());
}

void HeicLoader::ReadExif(const heif_image_handle* handle) {
    // Emptied first, since an empty exif_ is what tells GetRotation() that there is no orientation
    // to read.
    exif_.clear();
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, "Exif");
    if (count <= 0) {
        return;  // a picture without EXIF data is upright
    }
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1) {
        Throw(HEIC_INVALID_EXIF_DATA, "Load", __LINE__);
    }
    const char* type = heif_image_handle_get_metadata_type(handle, id);
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    // The block opens with a four-byte offset to the TIFF header, so a shorter one holds nothing
    // usable.
    if (type == nullptr || std::strcmp(type, "Exif") != 0 || size < 4) {
        Throw(HEIC_INVALID_EXIF_DATA, "Load", __LINE__);
    }
    exif_.resize(size);
    ThrowIfFailed(heif_image_handle_get_metadata(handle, id, exif_.data()), "Load", __LINE__);
}

void HeicLoader::GetImageData(const heif_image_handle* handle) {
    const int width = heif_image_handle_get_width(handle);
    const int height = heif_image_handle_get_height(handle);
    if (width <= 0 || height <= 0) {
        Throw(HEIC_INVALID_MEDIA_FORMAT, "GetImageData", __LINE__);
    }
    // Tested on the file's stated size, before a huge picture can cost its memory. A side of
    // exactly kMaximumSide passes.
    if (width > kMaximumSide || height > kMaximumSide) {
        ThrowText("IMAGE TOO LARGE (" + std::to_string(width) + "x" + std::to_string(height) + ", at most " +
                      std::to_string(kMaximumSide) + "x" + std::to_string(kMaximumSide) + ")",
                  "GetImageData", __LINE__);
    }
    heif_decoding_options* options = heif_decoding_options_alloc();
    if (options == nullptr) {
        Throw(HEIC_ALLOCATOR_ERROR, "GetImageData", __LINE__);
    }
    // Without it, a quarter turn stated both in the file's own transformations and in EXIF could
    // be applied twice and give a half turn.
    options->ignore_transformations = 1;  // the EXIF orientation alone turns the picture
    // options is a plain pointer, freed here when a decode fails and otherwise after the last
    // decode below; a new throw in between has to free it too. The raw image gets its owner before
    // the error test, so it is released on that path as well.
    auto decode = [&](heif_colorspace space, heif_chroma chroma) {
        heif_image* raw = nullptr;
        const heif_error error = heif_decode_image(handle, &raw, space, chroma, options);
        HeifImagePtr image(raw);
        if (error.code != heif_error_Ok) {
            heif_decoding_options_free(options);
            ThrowIfFailed(error, "GetImageData", __LINE__);
        }
        return image;
    };
    // Undefined space and chroma ask libheif for the picture in its own layout, which spares a
    // conversion where ToYuvj420() can copy the planes.
    HeifImagePtr image = decode(heif_colorspace_undefined, heif_chroma_undefined);
    NclxPtr nclx = ColourDescription(image.get(), handle);
    // ColourDescription() returns null when its last allocation fails; a fixed matrix and full
    // range then stand in.
    const int matrix = nclx != nullptr ? static_cast<int>(nclx->matrix_coefficients) : 6;
    bool fullRange = nclx == nullptr || nclx->full_range_flag != 0;
    AVPixelFormat source = SourceFormat(image.get());
    // Grey has no chroma, so no matrix can be misread and the detour through RGB is spared.
    const bool grey = source == AV_PIX_FMT_GRAY8 || source == AV_PIX_FMT_GRAY10LE || source == AV_PIX_FMT_GRAY12LE;
    // Another layout (libheif hands some pictures with a colour description over in one of its own),
    // or a matrix the player cannot read: libheif's own conversion to RGB, then BT.601. (A YCbCr
    // layout asked of libheif would come in its default description, not the file's.)
    const bool throughRgb = source == AV_PIX_FMT_NONE || (!grey && !PlayerReadsMatrix(matrix));
    // For example, 8-bit 4:2:0 in BT.709 keeps its samples, while the same layout in YCgCo goes
    // through RGB.
    if (throughRgb) {
        // The first picture is released before the second decode, so the two are not in memory
        // together; nclx is a separate object and stays valid.
        image.reset();
        image = decode(heif_colorspace_RGB, heif_chroma_interleaved_RGB);
        source = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) == 8 ? AV_PIX_FMT_RGB24
                                                                                                 : AV_PIX_FMT_NONE;
        // libheif's RGB spans 0 to 255, whatever the file's range flag said.
        fullRange = true;
    }
    heif_decoding_options_free(options);
    if (source == AV_PIX_FMT_NONE) {
        Throw(HEIC_UNSUPPORTED_CODE_TYPE, "GetImageData", __LINE__);
    }
    AVFrame* frame = ToYuvj420(image.get(), source, fullRange, "GetImageData");
    colour_ = CColorParameter();
    // libheif and FFmpeg number matrices, primaries and transfers by the same standard code points
    // (BT.709 is 1 in both), so the values pass without a table. Samples that came through RGB
    // were written with BT.601, whatever the file named, while primaries and transfer remain the
    // file's.
    colour_.matrix = throughRgb || matrix == heif_matrix_coefficients_unspecified ? AVCOL_SPC_SMPTE170M : matrix;
    colour_.primaries = nclx != nullptr ? static_cast<int>(nclx->color_primaries) : AVCOL_PRI_UNSPECIFIED;
    colour_.transfer = nclx != nullptr ? static_cast<int>(nclx->transfer_characteristics) : AVCOL_TRC_UNSPECIFIED;
    colour_.range = AVCOL_RANGE_JPEG;
    frame->colorspace = static_cast<AVColorSpace>(colour_.matrix);
    frame->color_primaries = static_cast<AVColorPrimaries>(colour_.primaries);
    frame->color_trc = static_cast<AVColorTransferCharacteristic>(colour_.transfer);
    // The old picture goes after the last step that can throw, so a failed conversion leaves
    // picture_ as it was. From here picture_ owns the frame.
    av_frame_free(&picture_);
    picture_ = frame;
    // Taken from the frame and not from the handle, whose size counts the file's own rotation that
    // the decode left out.
    width_ = frame->width;
    height_ = frame->height;
    codecId_ = AV_CODEC_ID_HEVC;
}

int HeicLoader::GetRotation() const {
    if (exif_.empty()) {
        return 0;
    }
    size_t start = 0;
    // Skips the offset field up to the letter E or e of the Exif marker: in 00 00 00 06 45 78 69
    // 66 the scan stops at index 4. Without such a byte, start equals the size and the parser gets
    // a length of 0.
    while (start < exif_.size() && exif_[start] != 0x45 && exif_[start] != 0x65) {
        ++start;
    }
    ExifRecord record;
    const int rc = record.ParseExifSegment(exif_.data() + start, exif_.size() - start);
    if (rc != EXIF_OK) {
        // A block that does not parse costs the turn and not the picture, which is then taken as
        // upright.
        FW_LOG(LOG_WARN, "parse exif information error (%d)", rc);
        return 0;
    }
    return RotationOfExifOrientation(record.orientation);
}

AVFrame* HeicLoader::GetFrame() const {
    if (picture_ == nullptr) {
        Throw(HEIC_UNINITIALIZED, "GetFrame", __LINE__);
    }
    // The clone shares its buffers with picture_, and av_frame_make_writable copies them because
    // of that second reference. The caller can thus write into the frame without changing picture_
    // or a later GetFrame(), and has to free it.
    FramePtr frame(av_frame_clone(picture_));
    if (frame == nullptr) {
        ThrowText(FFmpegErrorText(AVERROR(ENOMEM)), "GetFrame", __LINE__);
    }
    const int rc = av_frame_make_writable(frame.get());
    if (rc < 0) {
        ThrowText(FFmpegErrorText(rc), "GetFrame", __LINE__);
    }
    return frame.release();
}
