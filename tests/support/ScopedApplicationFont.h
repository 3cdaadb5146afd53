#pragma once
// The application's font for the life of the object, and the one before it back when it goes. The
// font is the process's: a test that set it and left it would lay out every later test of the same
// process in it.

#include <QApplication>
#include <QFont>

namespace fwtest {

class ScopedApplicationFont {
public:
    explicit ScopedApplicationFont(const QFont& font) : before_(QApplication::font()) { QApplication::setFont(font); }
    ~ScopedApplicationFont() { QApplication::setFont(before_); }
    ScopedApplicationFont(const ScopedApplicationFont&) = delete;
    ScopedApplicationFont& operator=(const ScopedApplicationFont&) = delete;

private:
    QFont before_;
};

}  // namespace fwtest
