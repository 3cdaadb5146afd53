/*
 * Undo and redo run the same swap of line lists between a command and the control its handle
 * points to, so each one prepares the other.
 */
#include "preview/CReflineCommand.h"

#include <map>
#include <mutex>

#include "preview/CGLRefLineCtrl.h"

std::shared_ptr<RefLineHandle> RefLineHandle::forOwner(void* owner) {
    if (owner == nullptr) {
        return std::make_shared<RefLineHandle>();
    }
    static std::mutex mutex;
    static std::map<void*, std::weak_ptr<RefLineHandle>> handles;
    std::lock_guard lock(mutex);
    // Expired entries go first, so the map does not keep growing with owners whose handles have
    // died.
    for (auto it = handles.begin(); it != handles.end();) {
        it = it->second.expired() ? handles.erase(it) : std::next(it);
    }
    std::shared_ptr<RefLineHandle> handle = handles[owner].lock();
    if (!handle) {
        handle = std::make_shared<RefLineHandle>();
        handles[owner] = handle;
    }
    return handle;
}

CReflineCommand::CReflineCommand(CGLRefLineCtrl* ctrl) : handle(ctrl->lineHandle()), saved(ctrl->getLines()) {}

CReflineCommand::~CReflineCommand() = default;

bool CReflineCommand::Execute(bool first) {
    if (!first) {
        exchange();
    }
    return true;
}

bool CReflineCommand::Unexecute() {
    exchange();
    return true;
}

void CReflineCommand::exchange() {
    CGLRefLineCtrl* ctrl = handle != nullptr ? handle->ctrl : nullptr;
    if (ctrl == nullptr) {
        return;  // no preview shows these lines any more
    }
    // The copy is taken before replaceLines overwrites the control's list; it becomes what the
    // next exchange puts back.
    std::vector<RefLine> current = ctrl->getLines();
    ctrl->replaceLines(saved);
    saved = std::move(current);
}

RefLineEdit::RefLineEdit(CGLRefLineCtrl* owner) : ctrl(owner), command(std::make_unique<CReflineCommand>(owner)) {}

RefLineEdit::~RefLineEdit() = default;

void RefLineEdit::finish() {
    if (command && changed) {
        // release() gives up ownership here, so the reset below then has nothing to delete; an
        // unchanged drag's command is deleted there.
        ctrl->submitCommand(command.release());
    }
    command.reset();
}
