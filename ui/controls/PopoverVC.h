#pragma once
// The content of the small information popovers: one multi-line label in a transient pop-up shown
// at the right-hand edge of the control it explains. Clicking elsewhere closes it.

#include <QPointer>
#include <QWidget>

class QLabel;

class PopoverVC : public QWidget {
    Q_OBJECT
public:
    explicit PopoverVC(QWidget* parent = nullptr);

    QLabel* infoLabel() const { return infoLabel_; }
    // Shows `text` (framed by one line break before and after) beside `anchor`, at its right edge and
    // vertically centred on it.
    void showRelativeTo(QWidget* anchor, const QString& text);
    // Where the pop-up of `size` goes for an anchor at `anchorFrame` (screen coordinates).
    static QPoint popoverOrigin(const QRect& anchorFrame, QSize size);

private:
    QLabel* infoLabel_;
};

// Makes a popover over `anchor` showing `text`; it deletes itself when it closes.
PopoverVC* ShowInfoPopover(QWidget* anchor, const QString& text);
