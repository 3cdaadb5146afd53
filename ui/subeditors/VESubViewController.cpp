#include "subeditors/VESubViewController.h"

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
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(checkable);
    return button;
}
