#pragma once
// What the audio mark wrapper needs of the audio editor window's mark manager: listing and
// unlisting a user mark, and moving one. Implementations must accept calls from the editor's job
// thread.

#include <memory>

#include "bridge/IAudioEditorMark.h"

class IAudioMarkManager {
public:
    virtual ~IAudioMarkManager() = default;
    // Clears the mark's selection and adds it to (`add`) or removes it from the list of user marks.
    virtual bool customMarkManagement(const std::shared_ptr<IAudioEditorMark>& mark, bool add) = 0;
    // Sets the mark's time.
    virtual bool moveCustomTime(const std::shared_ptr<IAudioEditorMark>& mark, double timeSec) = 0;
};
