/*
 * Keeps two name-to-function maps, one for tree items and one for bookmarks, behind a single
 * shared instance. Callers register functions first, then create by name; a name without a
 * function gives null, so the caller must test the result. New objects belong to the caller.
 */
#include "model/GraphicItemHelper.h"

#include "base/CLog.h"

namespace {
template <typename Creator>
void* AsPointer(Creator creator) {
    // The log's %p takes a void pointer, and a function pointer does not convert to one without a
    // cast.
    return reinterpret_cast<void*>(creator);
}
}  // namespace

GraphicItemHelper& GraphicItemHelper::Instance() {
    static GraphicItemHelper instance;
    return instance;
}

void GraphicItemHelper::RegisterCreator(const std::string& name, ItemCreator creator) {
    FW_LOG(LOG_DEBUG, "Register %s Creator %p", name.c_str(), AsPointer(creator));
    itemCreators_.emplace(name, creator);
}

GraphicItem* GraphicItemHelper::Create(const std::string& name, GraphicItem* owner) const {
    FW_LOG(LOG_DEBUG, "Find %s Ceator", name.c_str());
    const auto it = itemCreators_.find(name);
    // A name registered with a null function counts as missing, in the lookups as well as in
    // creation.
    if (it == itemCreators_.end() || it->second == nullptr) {
        FW_LOG(LOG_DEBUG, "Can't found %s Creator", name.c_str());
        return nullptr;
    }
    return it->second(owner);
}

bool GraphicItemHelper::HasCreator(const std::string& name) const {
    FW_LOG(LOG_DEBUG, "Find %s Ceator", name.c_str());
    const auto it = itemCreators_.find(name);
    if (it == itemCreators_.end() || it->second == nullptr) {
        // Logged at debug level: GetDropTracks asks this about each track, so a miss is an
        // ordinary answer.
        FW_LOG(LOG_DEBUG, "Can't found %s Creator", name.c_str());
        return false;
    }
    return true;
}

void GraphicItemHelper::RegisterBookmarkCreator(const std::string& name, BookmarkCreator creator) {
    FW_LOG(LOG_DEBUG, "Register %s Creator %p", name.c_str(), AsPointer(creator));
    bookmarkCreators_.emplace(name, creator);
}

TMBookmark* GraphicItemHelper::CreateBookmark(const std::string& name) const {
    FW_LOG(LOG_DEBUG, "Find %s Ceator", name.c_str());
    const auto it = bookmarkCreators_.find(name);
    if (it == bookmarkCreators_.end() || it->second == nullptr) {
        FW_LOG(LOG_WARN, "Can't found %s Creator", name.c_str());
        return nullptr;
    }
    return it->second();
}

bool GraphicItemHelper::HasBookmarkCreator(const std::string& name) const {
    FW_LOG(LOG_DEBUG, "Find %s Ceator", name.c_str());
    const auto it = bookmarkCreators_.find(name);
    if (it == bookmarkCreators_.end() || it->second == nullptr) {
        FW_LOG(LOG_WARN, "Can't found %s Creator", name.c_str());
        return false;
    }
    return true;
}
