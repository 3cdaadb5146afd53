#include "platform/VideoEffectLibraryOpener.h"

#include <dlfcn.h>

namespace {

std::string lastDlError() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

void fail(const std::string& path, const std::string& cause, std::string* error) {
    if (error != nullptr) {
        *error = "cannot load video-effect library " + path + ": " + cause;
    }
}

}  // namespace

bool OpenVideoEffectLibrary(const std::string& path, VideoEffectLibrary* library, std::string* error) {
    if (library == nullptr) {
        fail(path, "no place for the result", error);
        return false;
    }
    *library = VideoEffectLibrary{};
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        fail(path, lastDlError(), error);
        return false;
    }
    void* getFilters = dlsym(handle, kGetVideoEffectFiltersName);
    void* setTranslator = dlsym(handle, kSetVideoEffectTranslatorName);
    if (getFilters == nullptr || setTranslator == nullptr) {
        fail(path, std::string("missing entry ") +
                       (getFilters == nullptr ? kGetVideoEffectFiltersName : kSetVideoEffectTranslatorName),
             error);
        dlclose(handle);
        return false;
    }
    library->handle = handle;
    library->getVideoEffectFilters = reinterpret_cast<GetVideoEffectFiltersFunc>(getFilters);
    library->setTranslatorCallback = reinterpret_cast<SetVideoEffectTranslatorFunc>(setTranslator);
    return true;
}

void CloseVideoEffectLibrary(VideoEffectLibrary* library) {
    if (library == nullptr || library->handle == nullptr) {
        return;
    }
    dlclose(library->handle);
    *library = VideoEffectLibrary{};
}
