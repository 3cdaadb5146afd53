/*
 * Deletes linked media whose proxies are all gone; an entry that still has proxies is logged and,
 * with asserts off, skipped so they keep a live target.
 */
#include "resource/ScapegoatMap.h"

#include <cassert>

#include "base/CLog.h"
#include "resource/MediaFileResource.h"

void ScapegoatMap::Clear() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.empty()) {
            FW_LOG(LOG_ERROR, "media %s still has %zu library entries", it->first->GetTitle().c_str(),
                   it->second.size());
            assert(it->second.size() == 0);
            ++it;
            continue;
        }
        delete it->first;
        it = entries_.erase(it);
    }
}
