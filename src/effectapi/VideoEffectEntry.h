#pragma once
// The two C entries that a video-effect library exports, as the host resolves them by name.

#include <cstdint>
#include <string>

class IVideoEffectFilter;

// Maps a user-visible text to its translation.
using VideoEffectTranslateFunc = std::string (*)(const std::string& text);

// (universal UI, direct-render program, out filters, out count, library folder + "/", language).
// The first call fills both outputs with a malloc'd array the caller may free(); later calls write
// nothing. A GL 3.3 core context must be current.
using GetVideoEffectFiltersFunc = void (*)(void* universalUI, uint32_t directRenderProgram,
                                           IVideoEffectFilter*** filters, int64_t* count,
                                           const std::string& basePath, const std::string& language);
// Installs the library's translate function (null clears it).
using SetVideoEffectTranslatorFunc = void (*)(VideoEffectTranslateFunc func);

inline constexpr const char* kGetVideoEffectFiltersName = "getVideoEffectFilters";
inline constexpr const char* kSetVideoEffectTranslatorName = "MacSetTranslatorCallbackFunc";
