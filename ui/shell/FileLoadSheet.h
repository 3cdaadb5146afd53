#pragma once
// The project load and archive sheet over the kit's file-loading window.

#include <QPointer>

#include "controls/LFileLoadWindowController.h"
#include "shell/ProjectLoadSheet.h"

class FileLoadSheet : public ProjectLoadSheet {
public:
    FileLoadSheet();
    ~FileLoadSheet() override;
    void begin(QWidget* window, std::function<void(int)> completion) override;
    double progressValue() const override;
    void setProgressValue(double value) override;
    void setProgressText(const QString& text) override;
    void setFileName(const QString& name) override;
    void showMessageAndWait(const QStringList& messages, int code) override;
    void end(int code) override;
    LFileLoadWindowController* window() const { return window_; }

private:
    // Owned by this sheet, or by the window it hangs on once begun (then deleted with this sheet).
    QPointer<LFileLoadWindowController> window_;
};
