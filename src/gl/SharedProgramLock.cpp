/*
 * Hands out the process's single mutex already locked; destroying the returned object unlocks it.
 */
#include "gl/SharedProgramLock.h"

std::unique_lock<std::mutex> LockSharedPrograms() {
    static std::mutex mutex;
    return std::unique_lock<std::mutex>(mutex);
}
