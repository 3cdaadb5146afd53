#pragma once
// Opens a video-effect library file (a shared object) and resolves its two C entries. The loader of
// the effect catalogue uses it for every library it finds.

#include <string>

#include "effectapi/VideoEffectEntry.h"

struct VideoEffectLibrary {
    void* handle = nullptr;
    GetVideoEffectFiltersFunc getVideoEffectFilters = nullptr;
    SetVideoEffectTranslatorFunc setTranslatorCallback = nullptr;
};

// Why an open failed, so that a caller can word each case its own way.
enum class VideoEffectOpenFailure {
    None = 0,
    Open,               // the dynamic loader refused the file (systemError holds its text)
    MissingFilters,     // no getVideoEffectFilters entry
    MissingTranslator,  // no MacSetTranslatorCallbackFunc entry
};

// dlopen of `path` with `dlopenFlags`, then dlsym of both entries; a library missing an entry is
// closed again. `systemError` (may be null) receives the loader's text for an Open failure.
VideoEffectOpenFailure OpenVideoEffectLibraryWith(const std::string& path, int dlopenFlags,
                                                  VideoEffectLibrary* library, std::string* systemError);

// dlopen on the full path (now-binding, local symbols) and dlsym of both entries. On any failure the
// handle is closed again, library stays empty and error names the path and the cause.
bool OpenVideoEffectLibrary(const std::string& path, VideoEffectLibrary* library, std::string* error);

// Closes an opened library and empties it. Only when nothing of it is in use any more: its effects
// and items die with it.
void CloseVideoEffectLibrary(VideoEffectLibrary* library);
