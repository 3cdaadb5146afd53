#pragma once
// Localising the interface's controls through the process's language bundle (base/LanguageBundle.h).
// Until a bundle is loaded every lookup returns its key and the walkers change nothing.
//
// Text fields are labels and line edits; buttons are QAbstractButton except pop-up buttons (a push
// button with a menu). The walkers descend into plain QWidget containers, group boxes and the kit's
// "MorvantaView" / "MorvantaBox" classes, never into scroll areas, tab widgets or other custom views.

#include <QString>

class QAbstractButton;
class QWidget;

QString LocalizedString(const QString& key);
QString LanguageBundleLookup(const QString& key);

void LocalizeButtonTexts(QAbstractButton* button);  // title and tooltip
void LocalizeButton(QAbstractButton* button);
void LocalizeTextFieldTexts(QWidget* field);  // text and placeholder
void LocalizeTextField(QWidget* field);

void LocalizeTextFieldsInView(QWidget* view, bool recursive);
void LocalizeButtonsInView(QWidget* view, bool recursive);
void LocalizeControlsInView(QWidget* view, bool recursive);
