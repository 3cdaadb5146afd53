#pragma once
// Where the keyboard goes when one of our windows goes away while it had it.

class QWidget;

// Whether the modal window `modal` keeps the keyboard from `window` while both are up: an
// application-modal window blocks every window but itself and the windows it owns; a window-modal
// one blocks the windows it belongs to (its owner, and theirs).
bool ModalWindowBlocks(const QWidget* modal, const QWidget* window);

// The window that should have the keyboard once `closing` (a window of ours, being hidden) is gone:
// the topmost remaining modal window of ours that blocks the window `closing` belongs to, else that
// window itself; a window that belongs to none (no parent, no transient parent) hands it only to a
// modal window still up. Null where nothing should take it (a menu or tool tip going, the owner
// hidden or minimised).
QWidget* KeyboardHeirOf(QWidget* closing);

// Called as `window` hides: when it had the keyboard (or the display server moved it while our own
// reports of it are still queued), asks KeyboardHeirOf(window) to be activated.
void ReturnKeyboardAfterHide(QWidget* window);
