/*
 * Runs commands and keeps them on an undo and a redo stack, whose tops are the next ones to revert
 * or reapply. The manager owns each command passed to Call and moves it between the stacks until
 * it fails, is superseded or is cleared. Listeners hear of every push and pop, and of a stack
 * becoming empty or available. Stacks and listeners have separate mutexes; Notify takes the
 * listener one, at times while the stack one is held.
 */
#include "base/CommandManager.h"

#include <algorithm>

#include "base/CLog.h"

CommandManagerListener* NewCommandManagerListener() { return new CommandManagerListener{nullptr, nullptr}; }

// Listeners go first, so the notifications Clear sends from here reach nobody.
CommandManager::~CommandManager() {
    {
        std::lock_guard lock(listenerMutex_);
        for (CommandManagerListener* l : listeners_) {
            delete l;
        }
        listeners_.clear();
    }
    Clear();
}

// Takes ownership of `command`: it is deleted at once if Execute refuses, so the caller must not
// use it after a false result. The redo stack is dropped only after success.
bool CommandManager::Call(CBaseCommand* command) {
    if (!command) {
        return false;
    }
    FW_LOG(LOG_INFO, "CALL %s", command->GetName());
    bool hadRedo = false;
    {
        std::lock_guard lock(stackMutex_);
        hadRedo = !redoStack_.empty();
    }
    if (hadRedo) {
        Notify(CMS_RESET);
    }
    if (!command->Execute(true)) {
        delete command;
        return false;
    }
    bool undoWasEmpty = false;
    {
        // Execute ran without this lock, so the state of both stacks is read afresh.
        std::lock_guard lock(stackMutex_);
        hadRedo = !redoStack_.empty();
        undoWasEmpty = undoStack_.empty();
        undoStack_.push_back(command);
        Notify(CMS_UNDO_PUSHED);
        for (CBaseCommand* c : redoStack_) {
            delete c;
        }
        redoStack_.clear();
    }
    if (hadRedo) {
        Notify(CMS_REDO_EMPTY);
    }
    if (undoWasEmpty) {
        Notify(CMS_UNDO_AVAILABLE);
    }
    return true;
}

// Unlike in Call, the command runs with stackMutex_ held. One that fails to revert is deleted and
// ends up on neither stack.
void CommandManager::Undo() {
    bool undoEmpty = false;
    bool redoBecameAvailable = false;
    {
        std::lock_guard lock(stackMutex_);
        if (undoStack_.empty()) {
            return;
        }
        CBaseCommand* c = undoStack_.back();
        FW_LOG(LOG_INFO, "UNDO %s", c->GetName());
        if (c->Unexecute()) {
            // Read before the push: the redo stack becomes available only if it was empty until
            // now.
            redoBecameAvailable = redoStack_.empty();
            redoStack_.push_back(c);
            Notify(CMS_REDO_PUSHED);
        } else {
            delete c;
        }
        undoStack_.pop_back();
        Notify(CMS_UNDO_POPPED);
        undoEmpty = undoStack_.empty();
    }
    if (undoEmpty) {
        Notify(CMS_UNDO_EMPTY);
    }
    if (redoBecameAvailable) {
        Notify(CMS_REDO_AVAILABLE);
    }
}

// Mirrors Undo with the stacks swapped; Execute(false) tells the command that this is a repeat.
void CommandManager::Redo() {
    bool redoEmpty = false;
    bool undoBecameAvailable = false;
    {
        std::lock_guard lock(stackMutex_);
        if (redoStack_.empty()) {
            return;
        }
        CBaseCommand* c = redoStack_.back();
        FW_LOG(LOG_INFO, "REDO %s", c->GetName());
        if (c->Execute(false)) {
            undoBecameAvailable = undoStack_.empty();
            undoStack_.push_back(c);
            Notify(CMS_UNDO_PUSHED);
        } else {
            delete c;
        }
        redoStack_.pop_back();
        Notify(CMS_REDO_POPPED);
        redoEmpty = redoStack_.empty();
    }
    if (redoEmpty) {
        Notify(CMS_REDO_EMPTY);
    }
    if (undoBecameAvailable) {
        Notify(CMS_UNDO_AVAILABLE);
    }
}

bool CommandManager::CanUndo() {
    std::lock_guard lock(stackMutex_);
    return !undoStack_.empty();
}

bool CommandManager::CanRedo() {
    std::lock_guard lock(stackMutex_);
    return !redoStack_.empty();
}

void CommandManager::Clear() {
    bool hadUndo = false;
    bool hadRedo = false;
    {
        std::lock_guard lock(stackMutex_);
        hadUndo = !undoStack_.empty();
        hadRedo = !redoStack_.empty();
    }
    // Listeners are told while the commands still exist. CMS_RESET is sent even if both stacks
    // were empty.
    if (hadRedo) {
        Notify(CMS_REDO_EMPTY);
    }
    if (hadUndo) {
        Notify(CMS_UNDO_EMPTY);
    }
    Notify(CMS_RESET);
    std::lock_guard lock(stackMutex_);
    // Commands are destroyed in the reverse of the order they were made. After A, B, C, D and two
    // undos, the redo stack holds D, C and the undo stack A, B; they go as D, C, B, A.
    for (CBaseCommand* c : redoStack_) {
        delete c;
    }
    redoStack_.clear();
    for (auto it = undoStack_.rbegin(); it != undoStack_.rend(); ++it) {
        delete *it;
    }
    undoStack_.clear();
}

// The destructor deletes listeners still registered, so each must come from `new` and be added
// only once.
void CommandManager::AddListener(CommandManagerListener* listener) {
    if (!listener) {
        return;
    }
    std::lock_guard lock(listenerMutex_);
    listeners_.push_back(listener);
}

// Only unregisters; deleting the listener is then up to the caller.
void CommandManager::RemoveListener(CommandManagerListener* listener) {
    std::lock_guard lock(listenerMutex_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void CommandManager::Notify(int status) {
    std::lock_guard lock(listenerMutex_);
    for (CommandManagerListener* l : listeners_) {
        if (l->callback) {
            l->callback(l->user, status);
        }
    }
}
