/*
 * Keeps one shared implementation behind a mutex. Callers receive their own reference, so an
 * object already handed out outlives a later install that replaces it.
 */
#include "gl/ISubtitleEntryPoints.h"

#include <mutex>

namespace {

std::mutex g_mutex;
std::shared_ptr<ISubtitleEntryPoints> g_installed;

}  // namespace

void ISubtitleEntryPoints::install(std::shared_ptr<ISubtitleEntryPoints> entryPoints) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_installed = std::move(entryPoints);
}

std::shared_ptr<ISubtitleEntryPoints> ISubtitleEntryPoints::installed() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_installed ? g_installed : std::make_shared<ISubtitleEntryPoints>();
}
