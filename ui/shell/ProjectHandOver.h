#pragma once
// The hand-over of a project path to the program that already runs: the first run listens on a
// local socket in a folder only its user can enter; a second run started with a path sends it there,
// tells whether it was taken and ends. Only an existing project folder (".mfw") or project file
// (".fwd") is ever passed on; the peer's answer is one short line, read with a size limit.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

// The folder of the socket: `runtimeDir` when it is an existing folder of this user with mode 0700
// (no group or other access, not a symbolic link) short enough for a socket path; otherwise "framewick-<uid>" in `tempDir`, made with
// mode 0700 when missing and accepted only when it then passes the same checks. Empty when neither
// passes (no hand-over then).
QString HandOverFolder(const QString& runtimeDir, const QString& tempDir);
// The folder for this process: $XDG_RUNTIME_DIR, else the temporary directory.
QString HandOverFolder();
// The socket's path in `folder`.
QString HandOverSocketPath(const QString& folder);

// Whether `path` may be handed over: absolute, and an existing folder ending in ".mfw" or an
// existing regular file ending in ".fwd".
bool IsHandOverProjectPath(const QString& path);

// The listening side. The handler gets each acceptable path and answers whether it took it (the
// application's open rules); a path that is not acceptable is refused without reaching it.
class HandOverServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(const QString& path)>;
    explicit HandOverServer(Handler handler, QObject* parent = nullptr);
    ~HandOverServer() override;

    // Listens in `folder`; a socket file left by a run that is gone is replaced. False when another
    // run answers there or listening fails.
    bool listen(const QString& folder);
    QString socketPath() const;

private:
    void onConnection();
    void onReadable(QLocalSocket* socket);

    Handler handler_;
    QLocalServer* server_;  // child
};

// The sending side. `accepted` is true only when the running program took the path; `reason` tells
// why not (no program answering, refused by it, timeout).
struct HandOverResult {
    bool connected = false;
    bool accepted = false;
    QString reason;
};
HandOverResult SendHandOver(const QString& folder, const QString& path, int timeoutMs = 5000);
