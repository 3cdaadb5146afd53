/*
 * Fills the host's list of effects once per registry. The installer appends raw pointers to the
 * map and owned_ takes them over. Then each effect is initialised, given the UI pointer and the
 * render program, and written to the array in map order. Freeing the array leaves the effects
 * alive, since they belong to owned_.
 */
#include "VideoEffectRegistry.h"

#include <cstdlib>

#include "CVideoEffectFilter.h"
#include "base/CLog.h"
#include "base/Check.h"

VideoEffectRegistry::VideoEffectRegistry(Installer installer) : installer_(installer) {}

// Defaulted here because deleting the owned effects needs the full CVideoEffectFilter type, which
// the header only declares.
VideoEffectRegistry::~VideoEffectRegistry() = default;

VideoEffectRegistry& VideoEffectRegistry::instance() {
    static VideoEffectRegistry registry(&installShaders);
    return registry;
}

void VideoEffectRegistry::getVideoEffectFilters(void* universalUI, uint32_t directRenderProgram,
                                                IVideoEffectFilter*** filters, int64_t* count,
                                                const std::string& basePath, const std::string& language) {
    FW_CHECK(filters && count);
    if (inited_) {
        return;
    }
    inited_ = true;

    std::string translations = basePath;
    if (!translations.empty() && translations.back() != '/' && translations.back() != '\\') {
        translations += '/';
    }
    CVideoEffectFilter::setTranlationEnv(translations + "translations", language);

    if (installer_ != nullptr) {
        installer_(filterMap_);
    }
    for (const auto& entry : filterMap_) {
        owned_.emplace_back(entry.second);
    }

    // The spare slot, left unset, keeps the request above zero bytes for an empty map, so a null
    // result can only mean lack of memory.
    auto* array = static_cast<IVideoEffectFilter**>(std::malloc(sizeof(IVideoEffectFilter*) * (filterMap_.size() + 1)));
    if (array == nullptr) {
        FW_LOG(LOG_ERROR, "no memory for the list of %zu video effects", filterMap_.size());
        *filters = nullptr;
        *count = 0;
        return;
    }
    size_t index = 0;
    for (const auto& entry : filterMap_) {
        CVideoEffectFilter* filter = entry.second;
        filter->init("basic", basePath);
        filter->registerUniversalUI(universalUI);
        filter->setDirectRenderProgram(directRenderProgram);
        array[index++] = filter;
    }
    *filters = array;
    *count = static_cast<int64_t>(filterMap_.size());
}
