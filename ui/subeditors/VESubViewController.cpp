/*
 * Resolves a clip to its graphic item and makes the sub-editors' buttons, with localized titles
 * and a minimum width fitted to them.
 */
#include "subeditors/VESubViewController.h"

#include <QFontMetrics>
#include <QPushButton>

#include "model/BlockBase.h"
#include "util/Localize.h"

GraphicItem* SubEditorClipObject::c_pointer() const {
    const TimelineClipMirror* clip = clip_.data();
    return clip != nullptr ? clip->c_pointer() : nullptr;
}

QPushButton* MakeSubEditorButton(const QString& title, QWidget* parent, const char* name, bool checkable) {
    auto* button = new QPushButton(LocalizedString(title), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Clicking the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(checkable);
    return button;
}

void LetButtonNarrowToItsTitle(QPushButton* button) {
    // 2 points a side are the frame, 3 more keep the title off it.
    constexpr int kMargin = 5;
    // A 60-point title gives 70. Measured once, so a later title or font needs another call.
    button->setMinimumWidth(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 2 * kMargin);
}
