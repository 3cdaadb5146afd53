/*
 * Keeps one process-wide loader behind a mutex.
 */
#include "frame/HeifDecHook.h"

#include <mutex>

namespace {

std::mutex& HookLock() {
    static std::mutex lock;
    return lock;
}

HeifDecLoader& Hook() {
    static HeifDecLoader loader;
    return loader;
}

}  // namespace

void SetHeifDecLoader(HeifDecLoader loader) {
    std::lock_guard<std::mutex> guard(HookLock());
    Hook() = std::move(loader);
}

AVFrame* LoadHeifFrame(const std::string& utf8Path) {
    HeifDecLoader loader;
    {
        std::lock_guard<std::mutex> guard(HookLock());
        // Calls a copy after unlocking, so a slow load does not block SetHeifDecLoader and a
        // loader may itself replace the hook.
        loader = Hook();
    }
    return loader ? loader(utf8Path) : nullptr;
}
