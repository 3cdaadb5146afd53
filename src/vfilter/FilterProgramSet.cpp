#include "vfilter/FilterProgramSet.h"

#include "gl/ShaderCompiler.h"

namespace {

std::atomic<std::size_t> gHeldFilterPrograms{0};

}  // namespace

FilterProgramSet::FilterProgramSet(std::size_t count)
    : count_(count),
      ids_(std::make_unique<std::atomic<GLuint>[]>(count)),
      states_(std::make_unique<std::atomic<std::uint8_t>[]>(count)) {
    for (std::size_t i = 0; i < count_; ++i) {
        ids_[i].store(0);
        states_[i].store(kUnchecked);
    }
}

void FilterProgramSet::createOnce(const Builder& build) {
    std::lock_guard<std::mutex> lock(buildMutex_);
    if (created_) {
        return;
    }
    created_ = true;
    build_ = build;
    for (std::size_t i = 0; i < count_; ++i) {
        const GLuint program = build_(i);
        if (program == 0) {
            states_[i].store(kFailed, std::memory_order_release);
            continue;
        }
        // Only this check used it: the driver's memory for it goes now.
        glDeleteProgram(program);
        states_[i].store(kChecked, std::memory_order_release);
    }
}

GLuint FilterProgramSet::get(long long index) const {
    if (index < 0 || static_cast<unsigned long long>(index) >= count_) {
        return 0;
    }
    const auto i = static_cast<std::size_t>(index);
    const GLuint program = ids_[i].load(std::memory_order_acquire);
    if (program != 0 || states_[i].load(std::memory_order_acquire) != kChecked) {
        return program;
    }
    return buildOnFirstUse(i);
}

bool FilterProgramSet::isHeld(long long index) const {
    return index >= 0 && static_cast<unsigned long long>(index) < count_ &&
           states_[static_cast<std::size_t>(index)].load(std::memory_order_acquire) == kHeld;
}

std::size_t FilterProgramSet::heldCount() {
    return gHeldFilterPrograms.load();
}

GLuint FilterProgramSet::buildOnFirstUse(std::size_t index) const {
    // A render thread builds in its own context, whose share group holds the program for every other
    // context; a thread without one borrows the compile context (taken before the set's lock, in the
    // order the start-up's check takes them).
    const bool borrow = !ShaderCompiler::hasCurrentContext();
    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (borrow) {
        compiler.makeCurrent();
    }
    GLuint program = 0;
    {
        std::lock_guard<std::mutex> lock(buildMutex_);
        program = ids_[index].load(std::memory_order_acquire);
        if (program == 0 && states_[index].load(std::memory_order_acquire) == kChecked) {
            program = build_(index);
            ids_[index].store(program, std::memory_order_release);
            states_[index].store(program != 0 ? kHeld : kFailed, std::memory_order_release);
            if (program != 0) {
                gHeldFilterPrograms.fetch_add(1);
            }
            if (program != 0 && !borrow) {
                // Other contexts see the program once its building commands have run.
                glFlush();
            }
        }
    }
    if (borrow) {
        compiler.doneCurrent();  // flushes
    }
    return program;
}
