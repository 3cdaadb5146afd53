#pragma once
// The process-wide programs of one filter class, read by every render thread (whose contexts share the
// compile context's objects).
//
// Start-up checks once, in the compile context, that every program of the set builds (a failure is
// logged then, as the build logs it), and releases what it built: most programs of a set (blend modes,
// kernel sizes) are never drawn in a session, and each built program holds the driver's memory. A
// program is built again on its first get(), in the context current on the calling thread (the
// compile context when none is), and kept for the life of the process.

#include <epoxy/gl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class FilterProgramSet {
public:
    using Builder = std::function<GLuint(std::size_t)>;

    explicit FilterProgramSet(std::size_t count);

    // Builds program i with build(i) for every index to check it, then deletes it; keeps `build` for the
    // programs' first use. Only the first call does anything. A context must be current.
    void createOnce(const Builder& build);
    // The program at `index`, built on the first call; 0 when out of range, before createOnce, or when
    // its build failed (at the check or at first use; it is not tried again).
    GLuint get(long long index) const;
    std::size_t size() const { return count_; }
    // Whether the program at `index` is built and held now (not only checked).
    bool isHeld(long long index) const;
    // How many programs every set of the process has built on first use and holds.
    static std::size_t heldCount();

private:
    enum State : std::uint8_t { kUnchecked, kChecked, kHeld, kFailed };

    GLuint buildOnFirstUse(std::size_t index) const;

    std::size_t count_ = 0;
    mutable std::unique_ptr<std::atomic<GLuint>[]> ids_;
    mutable std::unique_ptr<std::atomic<std::uint8_t>[]> states_;
    Builder build_;
    // Held while a program is built or checked; taken after the compile context's lock, never before.
    mutable std::mutex buildMutex_;
    bool created_ = false;
};
