#pragma once
// A device that is only a GL context with no drawable: shaders are compiled in it and every other
// device shares its objects. Its context lives from construction to destruction.

#include <memory>

#include "gl/CGLDevice.h"

class EglContext;

class EglCompilerDevice : public CGLDevice {
public:
    EglCompilerDevice();
    ~EglCompilerDevice() override;

    bool isReady() override { return context != nullptr; }
    // Without a context these two do nothing.
    void makeCurrent() override;
    void doneCurrent() override;
    void getSize(int* width, int* height) override;
    double backingScaleFactor() override { return 1.0; }
    void beginTextInput() override {}
    void endTextInput() override {}
    bool isTextInputActive() override { return false; }

private:
    std::unique_ptr<EglContext> ownContext_;
    bool current_ = false;
};
