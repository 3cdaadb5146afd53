#pragma once
// Scripted stand-ins for what the library grid hands outside: modal windows (answered by a script)
// and the file manager's reveal (recorded); forged drag data.

#include <QDialog>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "controls/ModalRunner.h"
#include "controls/WebLinks.h"
#include "util/DragToken.h"

// Answers every modal window with `answer` (Rejected unless set), after letting `script` act on it
// (choose files in an open dialog, read an alert); keeps the object names of the windows it saw.
class ScriptedModalRunner : public ModalRunner {
public:
    ScriptedModalRunner() { previous_ = InstallModalRunner(this); }
    ~ScriptedModalRunner() override { InstallModalRunner(previous_); }
    int runModal(QDialog& dialog) override {
        seen.push_back(dialog.metaObject()->className());
        if (script) {
            return script(dialog);
        }
        return QDialog::Rejected;
    }
    std::function<int(QDialog&)> script;
    std::vector<QString> seen;

private:
    ModalRunner* previous_ = nullptr;
};

class RecordingOpener : public UrlOpener {
public:
    RecordingOpener() { SetUrlOpener(this); }
    ~RecordingOpener() override { SetUrlOpener(nullptr); }
    bool openUrl(const QUrl&) override { return false; }
    void revealFiles(const QStringList& paths) override { revealed.push_back(paths); }
    std::vector<QStringList> revealed;
};

// A copy of a real drag payload (JSON {"token": hex, "items": [[section, item, uuid], ...]}) whose
// token is replaced by `tokenHex`, or removed without one; the items (with their real UUIDs) stay.
inline QByteArray WithDragToken(const QByteArray& payload, const std::optional<QByteArray>& tokenHex) {
    QJsonObject object = QJsonDocument::fromJson(payload).object();
    object.remove(QStringLiteral("token"));
    if (tokenHex) {
        object.insert(QStringLiteral("token"), QString::fromLatin1(*tokenHex));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Replaces every format of `data` with the same payload under another token (see WithDragToken).
inline void ForgeDragToken(QMimeData& data, const std::optional<QByteArray>& tokenHex) {
    for (const QString& format : data.formats()) {
        data.setData(format, WithDragToken(data.data(format), tokenHex));
    }
}

// A token of the right size that is not this process's (as another run of the program would
// write): every byte of this process's token flipped.
inline QByteArray ForeignDragTokenHex() {
    QByteArray bytes = ProcessDragToken();
    for (char& byte : bytes) {
        byte = static_cast<char>(~byte);
    }
    return bytes.toHex();
}
