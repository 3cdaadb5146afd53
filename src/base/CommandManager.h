#pragma once
// Undo and redo stacks with listeners that follow the availability of undo and redo.

#include <mutex>
#include <vector>

#include "base/CBaseCommand.h"

enum CommandManagerStatus : int {
    CMS_REDO_AVAILABLE = 0,
    CMS_REDO_EMPTY = 1,
    CMS_REDO_PUSHED = 2,
    CMS_REDO_POPPED = 3,
    CMS_UNDO_AVAILABLE = 4,
    CMS_UNDO_EMPTY = 5,
    CMS_UNDO_PUSHED = 6,
    CMS_UNDO_POPPED = 7,
    CMS_RESET = 8,
};

using CommandManagerCallback = void (*)(void* user, int status);

struct CommandManagerListener {
    CommandManagerCallback callback;
    void* user;
};

// A zero-filled listener record; the caller fills it and hands it to AddListener.
CommandManagerListener* NewCommandManagerListener();

class CommandManager {
public:
    CommandManager() = default;
    ~CommandManager();
    CommandManager(const CommandManager&) = delete;
    CommandManager& operator=(const CommandManager&) = delete;

    // Runs a new command; the manager owns it from now on, kept or not.
    bool Call(CBaseCommand* command);
    void Undo();
    void Redo();
    bool CanUndo();
    bool CanRedo();
    void Clear();

    // The manager owns added records until RemoveListener hands one back.
    void AddListener(CommandManagerListener* listener);
    void RemoveListener(CommandManagerListener* listener);
    void Notify(int status);

private:
    std::vector<CBaseCommand*> undoStack_;
    std::vector<CBaseCommand*> redoStack_;
    std::vector<CommandManagerListener*> listeners_;
    std::mutex stackMutex_;
    std::mutex listenerMutex_;
};
