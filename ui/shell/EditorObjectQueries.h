#pragma once
// What the editor view asks of objects that come from other modules (timeline clips, library
// items) without knowing their classes: a named property or a no-argument invokable method.

#include <QObject>

#include <optional>

// The object's answer to `name` as a number: its property of that name, else its invokable method
// of that name with no arguments returning a number or a bool; nothing when it has neither.
std::optional<double> ObjectNumber(const QObject* object, const char* name);
// As ObjectNumber, as a bool (a number other than 0 is true).
std::optional<bool> ObjectFlag(const QObject* object, const char* name);
