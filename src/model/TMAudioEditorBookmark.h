#pragma once
// The marker made by the audio editor; a resource bookmark of its own kind.

#include "model/TMResourceBookmark.h"

class TMAudioEditorBookmark : public TMResourceBookmark {
public:
    static constexpr uint64_t kTypeId = 0x316674bb668e90c0ULL;

    TMAudioEditorBookmark();
    TMAudioEditorBookmark(const TMAudioEditorBookmark& other) = default;

    uint64_t GetTypeid() const override { return kTypeId; }
    TMBookmark* Clone() const override;
};
