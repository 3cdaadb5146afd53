#pragma once
// One effect or transition of a video-effect library, shared by every use of it. The library owns
// the object for the whole process; the host reads its identity, makes items and draws them.

#include <cstdint>
#include <string>
#include <vector>

class IItemVideoEffect;

class IVideoEffectFilter {
public:
    virtual ~IVideoEffectFilter() = default;

    // Compiles the program (a GL context must be current) and prefixes the id: prefix + "_" + id.
    virtual void init(const std::string& prefix, const std::string& basePath) = 0;
    virtual int32_t getType() = 0;
    virtual std::string getId() = 0;
    virtual std::string getName() = 0;
    virtual std::string getDescribe() = 0;
    // Catalogue folders separated by "/", translated.
    virtual std::string getLogicPath() = 0;
    // The thumbnail, relative to the library folder; the same pointer on every call.
    virtual const char* getImage() = 0;
    virtual double getDefaultDuration() = 0;
    // A new item; the caller owns it.
    virtual IItemVideoEffect* createItemVideoEffect() = 0;
    // Deletes an item (null is ignored).
    virtual void deleteItemVideoEffect(IItemVideoEffect* item) = 0;
    virtual void setEffectRes(void* resource) = 0;
    virtual void* getEffectRes() = 0;
    // The host's effect editor panel, fixed by the first call.
    virtual void* GetUI() = 0;
    // Draws one frame of `item` into the draw framebuffer the caller bound, as one quad from
    // `vertexArray` (attribute 0 position, 1 texture coordinate; a four-vertex fan). texs: the
    // source, then a transition's second frame, then one texture per picture property, then the
    // background. Too few textures: nothing is drawn (logged once).
    virtual void handleEffect(uint32_t framebuffer, uint32_t vertexArray, std::vector<uint32_t> texs,
                              double progress, double durationSec, IItemVideoEffect* item, int width,
                              int height) = 0;
    // For a transition whose every output pixel is a mix of the two frames' pixels at the same place
    // (and perhaps a fixed colour) by weights that depend on the progress alone: a JSON text saying
    // which mix (see TransitionMix.h), so that the host may draw it in a pass of its own. For a
    // filter that makes each pixel from that pixel alone, whatever its properties: a JSON text saying
    // which change (see PixelChange.h), so that the host may make it itself. Empty for every other
    // effect.
    virtual std::string getMixDescription() { return {}; }
};
