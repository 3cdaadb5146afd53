// The library's exported entry (the other export, MacSetTranslatorCallbackFunc, comes with the
// library's own copy of the translator unit).

#include <type_traits>

#include "VideoEffectRegistry.h"
#include "base/CLog.h"
#include "effectapi/VideoEffectEntry.h"

namespace {

constexpr unsigned long kLogBufferBytes = 4096;

}  // namespace

extern "C" __attribute__((visibility("default"))) void getVideoEffectFilters(
    void* universalUI, uint32_t directRenderProgram, IVideoEffectFilter*** filters, int64_t* count,
    const std::string& basePath, const std::string& language) {
    // Nobody else can reach this library's logger: start it so that broken effect programs are seen.
    if (!CLogIsStarted()) {
        CLogStart(LOG_WARN, kLogBufferBytes);
    }
    VideoEffectRegistry::instance().getVideoEffectFilters(universalUI, directRenderProgram, filters, count,
                                                          basePath, language);
}

// The entry must have the type the host resolves it as.
static_assert(std::is_same_v<decltype(&getVideoEffectFilters), GetVideoEffectFiltersFunc>);
