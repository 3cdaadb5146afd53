// Engine demo: until the application window exists, this shows the engine working end to end.
#include <cstdio>

#include "core/CLog.h"
#include "core/CommandManager.h"

int main() {
    CLogStart(LOG_INFO, 1024);
    CommandManager undo;
    std::printf("Framewick engine demo: undo available: %s\n", undo.CanUndo() ? "yes" : "no");
    return 0;
}
