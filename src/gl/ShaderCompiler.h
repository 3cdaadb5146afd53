#pragma once
// The process-wide owner of the compile context: the one GL context in which the engine's shared GL
// objects are made. Every preview and export device is created with this context as its share
// context. makeCurrent holds the context's lock until doneCurrent; pair the two on one thread.

#include <epoxy/gl.h>

#include <memory>

class CGLDevice;
class VideoTexture;
struct AVFrame;

class ShaderCompiler {
public:
    static ShaderCompiler& instance();

    // Whether the compile context offers OpenGL 3.3 or newer; logs the driver's version strings.
    bool checkGL();
    // The version rule of checkGL.
    static bool isVersionSupported(int major, int minor);

    void makeCurrent();
    void doneCurrent();
    // Whether the calling thread has a GL context current (any context).
    static bool hasCurrentContext();
    void* getShareContext() const;
    CGLDevice* device() const { return device_.get(); }

    // A linked program, or 0 (logged). A null or empty vertex source uses the passthrough vertex
    // shader. A context must be current; moduleName only labels messages.
    GLuint createProgram(const char* vertexSource, const char* fragmentSource, const char* moduleName);
    // The direct-render program, made on first use in whatever context is current.
    GLuint getDirectRenderProgram();
    // Takes the frame over and returns a new texture holding its picture (null for a null frame).
    // A context must be current.
    VideoTexture* createTexture(AVFrame* frame);

    ShaderCompiler(const ShaderCompiler&) = delete;
    ShaderCompiler& operator=(const ShaderCompiler&) = delete;

private:
    ShaderCompiler();
    ~ShaderCompiler();

    std::unique_ptr<CGLDevice> device_;
    GLuint directRenderProgram_ = 0;
};
