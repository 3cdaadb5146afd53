#pragma once
// Turns an OCIO processor into what the LUT filter draws with: the processor's GPU shader, a program
// that runs it on the source picture, and the file's tables in textures of the entry's own, each at
// the file's own size (a 3D lattice sampled trilinearly, 1D curves per channel, the domain and input
// ranges as steps of the shader), so the program draws what the file's tables give.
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

    // Fills the entry's GL fields, and its LUT values with the processor evaluated on an edge^3
    // lattice over 0..1 (only at the end, so a failed build leaves the entry as it was).
    void build(const OCIO_NAMESPACE::ConstProcessorRcPtr& processor, int edge, LutInfo& entry);

    static const char* vertexShaderText();
    static const char* fragmentBodyText();
    // The whole fragment source around OCIO's shader text.
    static std::string fragmentSource(const char* ocioShaderText);

private:
    std::shared_ptr<LutGLBin> bin_;
};
