/*
 * Forwards the project sheet's calls to the file-loading window it creates. Once begun, that
 * window may be destroyed along with the window it hangs on, so later calls test the guarded
 * pointer first and then do nothing.
 */
#include "shell/FileLoadSheet.h"

#include <QLabel>

FileLoadSheet::FileLoadSheet() : window_(new LFileLoadWindowController) {
    window_->loadingProgressField()->setText(QStringLiteral("0%"));
}

FileLoadSheet::~FileLoadSheet() {
    // The QPointer is null if the window is already gone, and deleting null does nothing.
    delete window_.data();
}

void FileLoadSheet::begin(QWidget* window, std::function<void(int)> completion) {
    window_->beginSheetWithCode(window, std::move(completion));
}

double FileLoadSheet::progressValue() const {
    return window_ ? window_->indicatorValue() : 0.0;
}

void FileLoadSheet::setProgressValue(double value) {
    if (window_) {
        window_->setIndicatorValue(value);
    }
}

void FileLoadSheet::setProgressText(const QString& text) {
    if (window_) {
        window_->loadingProgressField()->setText(text);
    }
}

void FileLoadSheet::setFileName(const QString& name) {
    if (window_) {
        window_->loadingFileNameField()->setText(name);
    }
}

void FileLoadSheet::showMessageAndWait(const QStringList& messages, int code) {
    if (window_) {
        window_->showMessageAndWait(messages, code);
    }
}

void FileLoadSheet::end(int code) {
    if (window_) {
        window_->endSheet(code);
    }
}
