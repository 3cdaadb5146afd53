/*
 * Holds one process-wide atomic pointer to the lookup; a query loads it once, so its null test and
 * its call see the same object.
 */
#include "subtitle/SubtitleEditorLookup.h"

#include <atomic>

namespace {

std::atomic<const ISubtitleEditorLookup*> gLookup{nullptr};

}  // namespace

void SetSubtitleEditorLookup(const ISubtitleEditorLookup* lookup) {
    gLookup.store(lookup);
}

void* LookupSubtitleEditor(CApplication* application, int editType) {
    const ISubtitleEditorLookup* lookup = gLookup.load();
    if (application == nullptr || lookup == nullptr) {
        return nullptr;
    }
    return lookup->GetEditor(application, editType);
}
