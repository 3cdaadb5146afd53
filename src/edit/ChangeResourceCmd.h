#pragma once
// Replaces the media file behind a clip (the audio editor puts its edited file in place of the one
// the clip played), together with the marker edits made on the clip for it. While the command
// lives the clip refers to both files, so neither leaves the library under the undo history.

#include "base/CBaseCommand.h"
#include "edit/BookmarkEdits.h"

class MainTimeline;
class MediaFileBlock;
class MediaFileResource;
class ObjectAttribute;
class Resource;

class ChangeResourceCmd : public CBaseCommand {
public:
    // Registers the block as a user of the new resource at once.
    ChangeResourceCmd(MainTimeline* timeline, MediaFileBlock* block, MediaFileResource* resource);
    ~ChangeResourceCmd() override;
    ChangeResourceCmd(const ChangeResourceCmd&) = delete;
    ChangeResourceCmd& operator=(const ChangeResourceCmd&) = delete;

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "change resource"; }

private:
    MainTimeline* timeline_ = nullptr;
    MediaFileBlock* block_ = nullptr;
    Resource* oldResource_ = nullptr;
    ObjectAttribute* oldAttribute_ = nullptr;
    bool hideOld_ = false;
    MediaFileResource* newResource_ = nullptr;
    ObjectAttribute* newAttribute_ = nullptr;
    BookmarkEdits bookmarks_;
    bool done_ = false;
};
