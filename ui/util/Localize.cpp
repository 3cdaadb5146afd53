/*
 * Replaces widget texts in place, using the text a widget shows now as its lookup key. The three
 * InView functions share WalkView, which visits a view's direct children, hands labels, line edits
 * and buttons to the functions that set their texts, and enters containers when asked to recurse.
 * The translation overwrites the key, so a second pass looks up the translated text.
 */
#include "util/Localize.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/LanguageBundle.h"

namespace {

QString Translated(const QString& text) {
    return LanguageBundleLookup(text);
}

bool IsTextField(QWidget* w) {
    return qobject_cast<QLabel*>(w) != nullptr || qobject_cast<QLineEdit*>(w) != nullptr;
}

bool IsPopUpButton(QWidget* w) {
    auto* push = qobject_cast<QPushButton*>(w);
    return push != nullptr && push->menu() != nullptr;
}

bool IsButton(QWidget* w) {
    return qobject_cast<QAbstractButton*>(w) != nullptr && !IsPopUpButton(w);
}

// The two meta-object comparisons match exact classes, so a QWidget subclass with its own Q_OBJECT
// is not entered through them; inherits also accepts classes derived from the named ones.
bool IsContainer(QWidget* w) {
    const QMetaObject* meta = w->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QGroupBox::staticMetaObject ||
           w->inherits("MorvantaView") || w->inherits("MorvantaBox");
}

enum class Walk { TextFields, Buttons, Controls };

void WalkView(QWidget* view, bool recursive, Walk walk) {
    if (view == nullptr || !IsLanguageBundleLoaded()) {
        return;
    }
    for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        bool localized = false;
        // Walk::Controls passes both tests, while each of the other walks shuts out one branch. A
        // pop-up button matches neither and is no container, so it and its children stay as they
        // are.
        if (walk != Walk::Buttons && IsTextField(child)) {
            LocalizeTextFieldTexts(child);
            localized = true;
        } else if (walk != Walk::TextFields && IsButton(child)) {
            // IsButton has already checked the type, so the static cast holds.
            LocalizeButtonTexts(static_cast<QAbstractButton*>(child));
            localized = true;
        }
        if (!localized && recursive && IsContainer(child)) {
            WalkView(child, recursive, walk);
        }
    }
}

}  // namespace

QString LanguageBundleLookup(const QString& key) {
    return QString::fromStdString(LocalizedStringFromBundle(key.toStdString()));
}

QString LocalizedString(const QString& key) {
    return LanguageBundleLookup(key);
}

void LocalizeButtonTexts(QAbstractButton* button) {
    if (button == nullptr) {
        return;
    }
    if (!button->text().isEmpty()) {
        button->setText(Translated(button->text()));
    }
    if (!button->toolTip().isEmpty()) {
        button->setToolTip(Translated(button->toolTip()));
    }
}

// Adds the bundle check that LocalizeButtonTexts leaves to its caller; WalkView makes that check
// once per view instead.
void LocalizeButton(QAbstractButton* button) {
    if (IsLanguageBundleLoaded()) {
        LocalizeButtonTexts(button);
    }
}

void LocalizeTextFieldTexts(QWidget* field) {
    if (auto* label = qobject_cast<QLabel*>(field)) {
        if (!label->text().isEmpty()) {
            label->setText(Translated(label->text()));
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        if (!edit->text().isEmpty()) {
            edit->setText(Translated(edit->text()));
        }
        if (!edit->placeholderText().isEmpty()) {
            edit->setPlaceholderText(Translated(edit->placeholderText()));
        }
    }
}

void LocalizeTextField(QWidget* field) {
    if (IsLanguageBundleLoaded()) {
        LocalizeTextFieldTexts(field);
    }
}

void LocalizeTextFieldsInView(QWidget* view, bool recursive) {
    WalkView(view, recursive, Walk::TextFields);
}

void LocalizeButtonsInView(QWidget* view, bool recursive) {
    WalkView(view, recursive, Walk::Buttons);
}

void LocalizeControlsInView(QWidget* view, bool recursive) {
    WalkView(view, recursive, Walk::Controls);
}
