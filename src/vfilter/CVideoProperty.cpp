/*
 * Holds what the filters share: the clip's timing fields with their JSON form, and the GL steps
 * for drawing one textured quad. A derived filter wraps its own members in the envelope, which
 * nests the base fields under "baseData". For drawing, drawQuad sets up target, program and
 * source, then hands over to drawBoundQuad, which draws and releases the program.
 */
#include "vfilter/CVideoProperty.h"

#include <glm/gtc/type_ptr.hpp>

#include "base/JsonMember.h"
#include "gl/FrameBufferObject.h"
#include "gl/SharedProgramLock.h"
#include "gl/VideoTexture.h"
#include "vfilter/PropertyJson.h"

rapidjson::Value CVideoProperty::writeJson(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value base(rapidjson::kObjectType);
    base.AddMember("version", 0, allocator);
    base.AddMember("valid", valid, allocator);
    base.AddMember("fileTotalDuration", fileTotalDuration, allocator);
    base.AddMember("fileCuttedStart", fileCuttedStart, allocator);
    base.AddMember("fileCuttedDuration", fileCuttedDuration, allocator);
    base.AddMember("blockDuration", blockDuration, allocator);
    return base;
}

int CVideoProperty::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    // Everything is read into locals first, so a missing or mistyped member leaves the object
    // unchanged.
    bool validRead = false;
    double total = 0.0;
    double start = 0.0;
    double duration = 0.0;
    double block = 0.0;
    using namespace property_json;
    if (!readBool(value, "valid", validRead) || !readDouble(value, "fileTotalDuration", total) ||
        !readDouble(value, "fileCuttedStart", start) || !readDouble(value, "fileCuttedDuration", duration) ||
        !readDouble(value, "blockDuration", block)) {
        return -1;
    }
    valid = validRead;
    fileTotalDuration = total;
    fileCuttedStart = start;
    fileCuttedDuration = duration;
    blockDuration = block;
    return 0;
}

// The two cut amounts are unused here; CVideoCropper's override needs them to shift its nodes.
void CVideoProperty::setBaseInfo(double cuttedStart, double cuttedDuration, double totalDuration,
                                 double /*startCut*/, double /*endCut*/, double block) {
    fileCuttedStart = cuttedStart;
    fileCuttedDuration = cuttedDuration;
    fileTotalDuration = totalDuration;
    blockDuration = block;
}

bool CVideoProperty::useProgram() const {
    const GLuint program = getProgram();
    if (program == 0) {
        return false;
    }
    glUseProgram(program);
    return true;
}

rapidjson::Value CVideoProperty::writeEnvelope(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("version", 0, allocator);
    // The qualified name avoids virtual dispatch. A plain writeJson would call the override, which
    // calls writeEnvelope again and would never end. readEnvelope qualifies its call for the same
    // reason.
    object.AddMember("baseData", CVideoProperty::writeJson(allocator), allocator);
    return object;
}

int CVideoProperty::readEnvelope(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    const rapidjson::Value* base = FindJsonMember(value, "baseData");
    if (base == nullptr || !base->IsObject()) {
        return 0;  // the base fields stay as they are
    }
    return CVideoProperty::readJson(*base);
}

std::unique_lock<std::mutex> CVideoProperty::lockSharedPrograms() { return LockSharedPrograms(); }

bool CVideoProperty::samplesTexelForPixel(const VideoTexture* source, int width, int height) {
    // A null source counts as not matching, so callers fall back to linear filtering.
    return source != nullptr && source->getWidth() == width && source->getHeight() == height;
}

// The program, its uniforms and the target must be set before this call. Afterwards no program or
// vertex array is bound, so a further draw has to select its program again.
void CVideoProperty::drawBoundQuad(GLuint quadVao) {
    glBindVertexArray(quadVao);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    glUseProgram(0);
}

void CVideoProperty::setMatrixUniform(GLuint program, const char* name, const glm::mat4& matrix) {
    // glUniformMatrix4fv writes to the program in use, so the given one must already be current.
    // GL_FALSE fits because glm stores matrices by column, as GL expects.
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(matrix));
}

bool CVideoProperty::drawQuad(FrameBufferObject* fbo, GLuint quadVao, GLuint program, int width, int height,
                              VideoTexture* source, VideoTexture* destination, bool linear,
                              bool clampToBorder) {
    if (fbo == nullptr || destination == nullptr) {
        return false;
    }
    // The texture gets its size before it is attached as the render target.
    destination->allocateRGBA(width, height);
    if (!fbo->bind(destination, true, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
        return false;
    }
    // Must precede glUniform1i, which acts on the current program. TexSrc is 0 to match texture
    // unit 0, selected below.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "TexSrc"), 0);
    glActiveTexture(GL_TEXTURE0);
    // A null source binds texture 0, and the quad is still drawn.
    glBindTexture(GL_TEXTURE_2D, source != nullptr ? source->getTexture() : 0);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    const GLint wrap = clampToBorder ? GL_CLAMP_TO_BORDER : GL_MIRRORED_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    drawBoundQuad(quadVao);
    if (!linear) {
        // Filtering is the texture's own state: whoever samples it next, at whatever size, finds the
        // linear filtering it finds after every other pass.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    fbo->unbind(true);
    return true;
}
