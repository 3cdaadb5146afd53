/*
 * Opens a media file for FFmpeg in stages that each narrow what can be reached. The path must
 * first be a regular file; it is then opened through the file protocol, its format is probed, and
 * the reader's name is checked before that reader parses anything. Only then is the format context
 * built, with an opener that refuses further files. The I/O context is created here and not by
 * avformat_open_input, so every failure path and CloseLocalMediaInput must close it themselves.
 */
#include "platform/LocalMediaInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// Demuxers that read lists of other files or addresses, or that connect somewhere.
constexpr std::string_view kRefusedReaders[] = {"concat", "hls",  "applehttp", "dash", "imf",
                                                "sdp",    "rtsp", "rtp",       "sap"};

// A reader that wants a second file (a playlist entry, a concat member, an image sequence, an
// external reference) comes here instead of FFmpeg's default opener and is refused.
int RefuseNestedOpen(AVFormatContext* context, AVIOContext** pb, const char* url, int /*flags*/,
                     AVDictionary** /*options*/) {
    // Cleared so that the calling reader cannot take an old pointer for an opened stream.
    if (pb != nullptr) {
        *pb = nullptr;
    }
    av_log(context, AV_LOG_ERROR, "refused to open \"%s\" from inside a media file\n",
           url != nullptr ? url : "");
    return AVERROR(EPERM);
}

bool LooksLikeUrl(const std::string& path) {
    const size_t colon = path.find(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    const size_t slash = path.find('/');
    return slash == std::string::npos || colon < slash;
}

std::string ErrorText(int code) {
    char text[64] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

void SetReason(std::string* reason, std::string text) {
    if (reason != nullptr) {
        *reason = std::move(text);
    }
}

}  // namespace

// Compares whole aliases, not parts of them: "hls,applehttp" is split at index 3 and already
// matches on "hls". A null or empty name is not refused.
bool IsRefusedMediaReader(const char* readerName) {
    if (readerName == nullptr) {
        return false;
    }
    // FFmpeg names some readers with a comma-separated list of aliases.
    std::string_view names(readerName);
    while (!names.empty()) {
        const size_t comma = names.find(',');
        // For the last alias `comma` is npos, and substr then takes all that remains.
        const std::string_view name = names.substr(0, comma);
        for (const std::string_view refused : kRefusedReaders) {
            if (name == refused) {
                return true;
            }
        }
        if (comma == std::string_view::npos) {
            break;
        }
        names.remove_prefix(comma + 1);
    }
    return false;
}

int OpenLocalMediaInput(const std::string& path, AVFormatContext** context, std::string* reason) {
    if (context == nullptr) {
        SetReason(reason, "no context to fill");
        return AVERROR(EINVAL);
    }
    *context = nullptr;
    if (path.empty()) {
        SetReason(reason, "empty path");
        return AVERROR(EINVAL);
    }

    struct stat info = {};
    if (stat(path.c_str(), &info) != 0) {
        // errno is saved at once, since the string work below may change it.
        const int error = errno;
        SetReason(reason, LooksLikeUrl(path) ? "not a local file (only plain files are opened)"
                                             : std::string(std::strerror(error)));
        return AVERROR(error != 0 ? error : ENOENT);
    }
    // stat follows symbolic links, so a link to a regular file passes. Directories, devices and
    // pipes stop here; opening a pipe for reading could block.
    if (!S_ISREG(info.st_mode)) {
        SetReason(reason, "not a regular file");
        return AVERROR(EINVAL);
    }

    // The explicit protocol keeps FFmpeg from reading a prefix of the path as a protocol name.
    const std::string url = "file:" + path;

    AVDictionary* ioOptions = nullptr;
    av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
    AVIOContext* pb = nullptr;
    int rc = avio_open2(&pb, url.c_str(), AVIO_FLAG_READ, nullptr, &ioOptions);
    // avio_open2 leaves the entries it did not use in the dictionary, so it is freed on success
    // and failure alike.
    av_dict_free(&ioOptions);
    if (rc < 0) {
        SetReason(reason, ErrorText(rc));
        return rc;
    }

    const AVInputFormat* format = nullptr;
    // Probing separately gives the reader's name before its header code runs. The probe rewinds
    // the data it has read, so the later open starts at the beginning of the file again.
    rc = av_probe_input_buffer2(pb, &format, url.c_str(), nullptr, 0, 0);
    if (rc < 0 || format == nullptr) {
        avio_closep(&pb);
        SetReason(reason, rc < 0 ? ErrorText(rc) : std::string("unknown format"));
        return rc < 0 ? rc : AVERROR_INVALIDDATA;
    }
    if (IsRefusedMediaReader(format->name)) {
        avio_closep(&pb);
        SetReason(reason, std::string("the file is a \"") + format->name +
                              "\" list that refers to other files or addresses");
        return AVERROR(EPERM);
    }

    AVFormatContext* formatContext = avformat_alloc_context();
    if (formatContext == nullptr) {
        avio_closep(&pb);
        SetReason(reason, "create format context failed");
        return AVERROR(ENOMEM);
    }
    // Both fields must be set before avformat_open_input: a preset pb makes FFmpeg use this stream
    // instead of opening the url itself, and a reader may ask for a second file while it is still
    // parsing the header.
    formatContext->pb = pb;
    formatContext->io_open = RefuseNestedOpen;

    AVDictionary* options = nullptr;
    // The first whitelist went to the I/O context only; the format context needs its own.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    rc = avformat_open_input(&formatContext, url.c_str(), format, &options);
    av_dict_free(&options);
    if (rc < 0) {
        // avformat_open_input frees the context on failure but leaves our I/O context to us.
        avio_closep(&pb);
        // EPERM is the code that RefuseNestedOpen returns, so a reader that passes it on gets the
        // clearer text.
        SetReason(reason, rc == AVERROR(EPERM) ? "the file refers to other files" : ErrorText(rc));
        return rc;
    }
    *context = formatContext;
    return 0;
}

void CloseLocalMediaInput(AVFormatContext** context) {
    if (context == nullptr || *context == nullptr) {
        return;
    }
    // The pointer is saved first because avformat_close_input frees the context, yet leaves a
    // stream supplied by the caller open.
    AVIOContext* pb = (*context)->pb;
    avformat_close_input(context);
    avio_closep(&pb);
}
