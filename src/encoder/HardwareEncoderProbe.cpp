/*
 * Asks FFmpeg for the encoder first, then tries the render nodes in ascending order and closes the
 * first that opens at once, so only a yes or no outlives the call.
 */
#include "encoder/HardwareEncoderProbe.h"

#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/hwcontext.h>
}

#include "base/CLog.h"

namespace {

constexpr int kFirstRenderNode = 128;
// The loop covers renderD128 to renderD191, since 128 + 64 = 192 is excluded.
constexpr int kRenderNodes = 64;

bool Probe(const std::string& folder) {
    if (avcodec_find_encoder_by_name("h264_vaapi") == nullptr) {
        return false;
    }
    for (int node = kFirstRenderNode; node < kFirstRenderNode + kRenderNodes; ++node) {
        const std::string path = folder + "/renderD" + std::to_string(node);
        // With an error code, exists returns false instead of throwing, so an unreadable folder
        // counts as having no nodes.
        std::error_code error;
        if (!std::filesystem::exists(path, error)) {
            continue;
        }
        AVBufferRef* device = nullptr;
        if (av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, path.c_str(), nullptr, 0) == 0) {
            av_buffer_unref(&device);
            return true;
        }
        FW_LOG(LOG_INFO, "%s does not open as a VA-API device", path.c_str());
    }
    return false;
}

}  // namespace

bool PlatformHardwareEncoderPresent(const std::string& renderNodeFolder) {
    if (renderNodeFolder != "/dev/dri") {
        return Probe(renderNodeFolder);
    }
    static const bool present = Probe(renderNodeFolder);
    return present;
}
