#pragma once
// Turns an OCIO processor into what the LUT filter draws with: the processor's GPU shader (OCIO's
// legacy path, so everything but simple pre- and post-steps is baked into one 3D LUT), a program
// that runs it on the source picture, and the 3D LUT in a texture of the entry's own.
//
// Runs with the compile context current. Failures throw std::runtime_error with a message; the GL
// names made before a failure are deleted.

#include <memory>
#include <string>

#include <OpenColorIO/OpenColorIO.h>

#include "attr/lut/LutInfo.h"

class LutShaderBuilder {
public:
    static constexpr GLint kTextureUnit = 1;

    explicit LutShaderBuilder(std::shared_ptr<LutGLBin> bin);

    // Bakes the processor on an edge^3 lattice and fills the entry's GL fields and LUT values (only
    // at the end, so a failed build leaves the entry as it was).
    void build(const OCIO_NAMESPACE::ConstProcessorRcPtr& processor, int edge, LutInfo& entry);

    static const char* vertexShaderText();
    static const char* fragmentBodyText();
    // The whole fragment source around OCIO's shader text.
    static std::string fragmentSource(const char* ocioShaderText);

private:
    std::shared_ptr<LutGLBin> bin_;
};
