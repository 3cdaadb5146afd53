#pragma once
// One listener of an attribute: called as callback(user, flags) after every change.
// flags: bit 1 (value 1) the time mapping changed, bit 2 (value 2) the streams changed, 0 anything else.

#include <cstdint>

enum AttributeChangeFlags : uint64_t {
    ATTRIBUTE_CHANGE_OTHER = 0,
    ATTRIBUTE_CHANGE_TIMING = 1,
    ATTRIBUTE_CHANGE_STREAMS = 2,
};

struct AttributeListener {
    using Callback = void (*)(void* user, uint64_t flags);

    Callback callback = nullptr;
    void* user = nullptr;
};
