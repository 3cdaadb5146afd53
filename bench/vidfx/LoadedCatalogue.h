#pragma once
// The staged video-effect library opened the way the host opens it, with its whole catalogue, on the
// process's compile context. For the plain timing programs of this folder.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/BuildPlace.h"
#include "effectapi/IVideoEffectFilter.h"
#include "gl/CGLDevice.h"
#include "gl/ShaderCompiler.h"
#include "platform/VideoEffectLibraryOpener.h"

struct LoadedCatalogue {
    VideoEffectLibrary library;
    IVideoEffectFilter** filters = nullptr;
    int64_t count = 0;
};

// False, with the reason on standard error, when there is no GL context or the library does not open.
inline bool LoadCatalogue(LoadedCatalogue& loaded) {
    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (!compiler.device()->isReady()) {
        std::fprintf(stderr, "no EGL context\n");
        return false;
    }
    compiler.makeCurrent();
    std::string error;
    if (!OpenVideoEffectLibrary(FW_VIDFX_LIBRARY, &loaded.library, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const std::string folder = std::filesystem::path(FW_VIDFX_LIBRARY).parent_path().string() + "/";
    loaded.library.getVideoEffectFilters(nullptr, compiler.getDirectRenderProgram(), &loaded.filters,
                                         &loaded.count, folder, "en");
    return true;
}
