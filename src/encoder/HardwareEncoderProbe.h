#pragma once
// Whether this machine can encode on its graphics hardware.

#include <string>

// True when FFmpeg offers the VA-API H.264 encoder and one of the render nodes in `renderNodeFolder`
// ("renderD128", "renderD129", ...) opens as a VA-API device. The answer for the system's folder is
// probed once and kept; other folders (tests) are probed at each call.
bool PlatformHardwareEncoderPresent(const std::string& renderNodeFolder = "/dev/dri");
