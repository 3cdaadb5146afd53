#pragma once
// The process-wide programs of one filter class: built once in the compile context, then read by every
// render thread (whose contexts share the compile context's objects).

#include <epoxy/gl.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

class FilterProgramSet {
public:
    explicit FilterProgramSet(std::size_t count);

    // Builds program i with build(i) for every index, unless that was done already. A build that
    // fails leaves its entry 0.
    void createOnce(const std::function<GLuint(std::size_t)>& build);
    // The program at `index`, 0 when missing or out of range.
    GLuint get(long long index) const;
    std::size_t size() const { return count_; }

private:
    std::size_t count_ = 0;
    std::unique_ptr<std::atomic<GLuint>[]> ids_;
    std::mutex createMutex_;
    bool created_ = false;
};
