#pragma once
// The editor view's message alerts: a CNAlert with one OK button, run through the modal runner.
// The message is kept in the alert's "messageText" property and its name is "EditorAlert", so a
// scripted runner can tell which alert it answers.

#include <QString>

class QWidget;

void ShowEditorAlert(QWidget* parent, const QString& message, const QString& informative = QString());
