#pragma once
// A masked blend: the source (TexSrc, unit 0) over the background (TexBg) through the alpha of a mask
// picture (TexMask, the item's "Mask" property); "Flip" inverts the mask. Textures: source, mask,
// background.

#include "CVideoEffectFilter.h"

class CMask : public CVideoEffectFilter {
public:
    // maskFile: static text, relative to the library folder.
    CMask(const char* id, const char* image, const char* maskFile);

    std::string getName() override;
    IItemVideoEffect* createItemVideoEffect() override;

    static const char* const kMaskShader;

private:
    const char* maskFile;
};
