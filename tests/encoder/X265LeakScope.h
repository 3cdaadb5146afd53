#pragma once
// libx265 keeps some of the memory it allocates when an encoder opens until the process ends; the
// leak checker ignores what is allocated while this object lives.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
struct X265LeakScope {
    __lsan::ScopedDisabler disabler;
};
#else
// Without the leak checker there is nothing to switch off; the constructor keeps the scope a used
// variable in builds without it.
struct X265LeakScope {
    X265LeakScope() {}
};
#endif
