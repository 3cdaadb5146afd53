#pragma once
// The library's registry of effects: built once by the first call of the entry, which prepares every
// effect for drawing and hands the host a malloc'd array of them.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CVideoEffectFilter;
class IVideoEffectFilter;

// (raw id, effect) in registration order; the raw id is the effect's id before init, such as "Fade".
using FilterMap = std::vector<std::pair<std::string, CVideoEffectFilter*>>;

// Appends every effect of the library's catalogue to the map.
void installShaders(FilterMap& filterMap);

class VideoEffectRegistry {
public:
    using Installer = void (*)(FilterMap& filterMap);

    explicit VideoEffectRegistry(Installer installer);
    ~VideoEffectRegistry();
    VideoEffectRegistry(const VideoEffectRegistry&) = delete;
    VideoEffectRegistry& operator=(const VideoEffectRegistry&) = delete;

    // The library's registry over installShaders.
    static VideoEffectRegistry& instance();

    // Both outputs are required (a null one stops the process). The first call installs the
    // catalogue, sets the translation environment (basePath joined with "translations"), compiles and
    // registers every effect and writes the count and a malloc'd array the caller may free(). Later
    // calls write nothing. A GL context must be current.
    void getVideoEffectFilters(void* universalUI, uint32_t directRenderProgram, IVideoEffectFilter*** filters,
                               int64_t* count, const std::string& basePath, const std::string& language);

    const FilterMap& filterMap() const { return filterMap_; }

private:
    Installer installer_;
    bool inited_ = false;
    FilterMap filterMap_;
    // The effects live as long as the library is loaded: the host keeps pointers to them until then.
    std::vector<std::unique_ptr<CVideoEffectFilter>> owned_;
};
