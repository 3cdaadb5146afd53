#pragma once
// How many steps a command stack holds: undone one by one, then redone, so the stack and the model
// end as they were.

#include "base/CommandManager.h"

namespace fwtest {

inline int UndoDepth(CommandManager& stack) {
    int n = 0;
    while (stack.CanUndo()) {
        stack.Undo();
        ++n;
    }
    for (int i = 0; i < n; ++i) {
        stack.Redo();
    }
    return n;
}

}  // namespace fwtest
