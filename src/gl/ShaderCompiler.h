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

    // The driver builds the machine code of a program when the program is first drawn (and for new
    // drawing states), with a code generator whose own code then stays resident though it runs
    // again only for the next such build. This lets that code go (it is read again from its file
    // when needed); with `driverToo` also the driver's code that contexts and drawing run, for when
    // no drawing is expected soon (start-up done, an export that lets its context go). For the end
    // of a step that drew or built programs; cheap when nothing of it is resident.
    static void releaseDriverCode(bool driverToo);

    ShaderCompiler(const ShaderCompiler&) = delete;
    ShaderCompiler& operator=(const ShaderCompiler&) = delete;

private:
    ShaderCompiler();
    ~ShaderCompiler();

    std::unique_ptr<CGLDevice> device_;
    GLuint directRenderProgram_ = 0;
};
