/*
 * Creates the device that the arguments ask for, and keeps one process-wide answer on whether the
 * GPU is an NVIDIA one.
 */
#include "gl/GLDeviceFactory.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <string>

#include "base/CLog.h"
#include "gl/EglCompilerDevice.h"
#include "gl/EglGLDevice.h"

namespace {

std::atomic<int> gNvidiaFlag{0};

}  // namespace

CGLDevice* genGLDevice(void* shareContext, bool offscreen, bool forCompile) {
    FW_LOG(LOG_DEBUG, "genGLDevice share context:%p offscreen:%d for compile:%d", shareContext, offscreen ? 1 : 0,
           forCompile ? 1 : 0);
    if (forCompile) {
        return new EglCompilerDevice();
    }
    return new EglGLDevice(shareContext, offscreen);
}

int getNvidiaFlag() {
    return gNvidiaFlag.load();
}

bool isNvidiaRenderer(const char* renderer, const char* vendor) {
    // A null string counts as empty: a null renderer with the vendor "NVIDIA" gives ",nvidia",
    // which still matches.
    std::string text =
        std::string(renderer != nullptr ? renderer : "") + "," + (vendor != nullptr ? vendor : "");
    // The unsigned char parameter matters, since std::tolower is undefined for negative char
    // values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find("nvidia") != std::string::npos;
}

// Needs a current context, because glGetString reads from it. A later call overwrites the flag, so
// the last context checked decides it.
void checkIsNvidia() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    gNvidiaFlag.store(isNvidiaRenderer(renderer, vendor) ? 1 : 2);
}
