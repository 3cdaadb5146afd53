/*
 * Loads a shared object and looks up its two entry points. OpenVideoEffectLibraryWith does the
 * work and returns the kind of failure, which OpenVideoEffectLibrary turns into one message with
 * path and cause. The result struct is filled only after both lookups succeed, so it holds either
 * a complete library or nothing.
 */
#include "platform/VideoEffectLibraryOpener.h"

#include <dlfcn.h>

namespace {

// Reading dlerror also clears it, so the text is fetched once and copied into a string.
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

// `library` must not be null, and it is emptied without closing, so a library still open in it has
// to be closed beforehand.
VideoEffectOpenFailure OpenVideoEffectLibraryWith(const std::string& path, int dlopenFlags,
                                                  VideoEffectLibrary* library, std::string* systemError) {
    *library = VideoEffectLibrary{};
    // Drops any text left by an earlier call.
    dlerror();
    void* handle = dlopen(path.c_str(), dlopenFlags);
    if (handle == nullptr) {
        if (systemError != nullptr) {
            *systemError = lastDlError();
        }
        return VideoEffectOpenFailure::Open;
    }
    void* getFilters = dlsym(handle, kGetVideoEffectFiltersName);
    if (getFilters == nullptr) {
        dlclose(handle);
        return VideoEffectOpenFailure::MissingFilters;
    }
    void* setTranslator = dlsym(handle, kSetVideoEffectTranslatorName);
    if (setTranslator == nullptr) {
        dlclose(handle);
        return VideoEffectOpenFailure::MissingTranslator;
    }
    library->handle = handle;
    library->getVideoEffectFilters = reinterpret_cast<GetVideoEffectFiltersFunc>(getFilters);
    library->setTranslatorCallback = reinterpret_cast<SetVideoEffectTranslatorFunc>(setTranslator);
    return VideoEffectOpenFailure::None;
}

bool OpenVideoEffectLibrary(const std::string& path, VideoEffectLibrary* library, std::string* error) {
    if (library == nullptr) {
        fail(path, "no place for the result", error);
        return false;
    }
    std::string systemError;
    // RTLD_NOW makes unresolved symbols fail here and not at a later call into the library;
    // RTLD_LOCAL keeps its symbols from being used to resolve those of libraries loaded later.
    switch (OpenVideoEffectLibraryWith(path, RTLD_NOW | RTLD_LOCAL, library, &systemError)) {
        case VideoEffectOpenFailure::None:
            return true;
        case VideoEffectOpenFailure::Open:
            fail(path, systemError, error);
            return false;
        case VideoEffectOpenFailure::MissingFilters:
            fail(path, std::string("missing entry ") + kGetVideoEffectFiltersName, error);
            return false;
        case VideoEffectOpenFailure::MissingTranslator:
            fail(path, std::string("missing entry ") + kSetVideoEffectTranslatorName, error);
            return false;
    }
    // Each enumerator returns above, so only a value outside the enum gets here.
    return false;
}

void CloseVideoEffectLibrary(VideoEffectLibrary* library) {
    if (library == nullptr || library->handle == nullptr) {
        return;
    }
    dlclose(library->handle);
    *library = VideoEffectLibrary{};
}
