/*
 * Passes a project path from a newly started run to one already running, over a local socket in a
 * folder private to the user. Both ends build the socket path with HandOverSocketPath, so they
 * meet only when given the same folder. The exchange is one line each way: "open " and the path,
 * answered by "ok" or by "refused: " and a reason. The server answers one request per connection
 * and then closes it.
 */
#include "shell/ProjectHandOver.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Bounds the unread request on the server and the reply on the client, so a peer that sends no
// newline cannot make either buffer without limit.
constexpr qint64 kMaxLine = 8192;

// An existing folder (not a link) owned by this user without group or other access.
bool IsPrivateFolder(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    // The mask covers the group and other bits: mode 0700 gives 0 and passes, while 0750 leaves
    // 050 and fails. lstat reports a link as a link, so one pointing to a folder fails S_ISDIR.
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

QString HandOverFolder(const QString& runtimeDir, const QString& tempDir) {
    // A local socket's path has room for about a hundred bytes.
    const bool fits = QFile::encodeName(HandOverSocketPath(runtimeDir)).size() < 100;
    // "/run/user/1000" is 14 bytes and the socket name adds 15, so 29 is well under the limit. A
    // folder failing one of these tests is not an error; the temporary folder is tried next.
    if (!runtimeDir.isEmpty() && fits && QDir::isAbsolutePath(runtimeDir) && IsPrivateFolder(runtimeDir)) {
        return QDir::cleanPath(runtimeDir);
    }
    if (tempDir.isEmpty()) {
        return {};
    }
    // The user id in the name keeps users who share one temporary folder apart.
    const QString folder = QDir::cleanPath(tempDir) + QStringLiteral("/framewick-") + QString::number(getuid());
    // mkdir does not follow a link planted at the name; an existing entry is checked below.
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    // mkdir's result is ignored because it also fails when the folder exists from an earlier run.
    // This check decides for both cases, and an empty answer means there is no usable folder.
    return IsPrivateFolder(folder) ? folder : QString();
}

QString HandOverFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset variable becomes an empty string, which leads to the temporary folder.
    return HandOverFolder(runtime == nullptr ? QString() : QString::fromLocal8Bit(runtime), QDir::tempPath());
}

QString HandOverSocketPath(const QString& folder) {
    return folder + QStringLiteral("/framewick.sock");
}

bool IsHandOverProjectPath(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0))) {
        return false;
    }
    const QFileInfo info(path);
    // The suffix is what follows the last dot, compared with case: "film.v2.mfw" gives "mfw",
    // while "film.MFW" is refused. The kind must match as well, so a plain file ending in ".mfw"
    // does not pass.
    const QString suffix = info.suffix();
    if (info.isDir()) {
        return suffix == QLatin1String("mfw");
    }
    return info.isFile() && suffix == QLatin1String("fwd");
}

HandOverServer::HandOverServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this)) {
    // Has to be set before listen() to take effect; it limits access to the socket to the user
    // running the server.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HandOverServer::onConnection);
}

HandOverServer::~HandOverServer() = default;

bool HandOverServer::listen(const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    const QString path = HandOverSocketPath(folder);
    // A socket already there is another run's when it answers, else left by a run that is gone.
    if (QFileInfo::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return false;
        }
        // A leftover socket file would make listen() fail because the name is taken.
        QLocalServer::removeServer(path);
    }
    return server_->listen(path);
}

QString HandOverServer::socketPath() const {
    return server_->fullServerName();
}

void HandOverServer::onConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // Bytes may have arrived before readyRead was connected, and no further signal need come
        // for them, so they are handled here.
        if (socket->bytesAvailable() > 0) {
            onReadable(socket);
        }
    }
}

void HandOverServer::onReadable(QLocalSocket* socket) {
    if (socket->property("answered").toBool()) {
        // Input after the first request is read and dropped, so a connection gets no second
        // answer.
        socket->readAll();
        return;
    }
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxLine) {
            socket->setProperty("answered", true);
            socket->write("refused: request too long\n");
            socket->disconnectFromServer();
        }
        // An incomplete line stays in the socket's buffer until the next readyRead brings more of
        // it.
        return;
    }
    const QByteArray line = socket->readLine(kMaxLine).trimmed();
    // Marked before the handler runs. If the handler spins an event loop and more bytes arrive,
    // the nested call drops them instead of opening a second project.
    socket->setProperty("answered", true);
    QByteArray answer;
    if (!line.startsWith("open ")) {
        answer = "refused: unknown request\n";
    } else {
        // "open " is five bytes, so "open /a/film.mfw" leaves "/a/film.mfw".
        const QString path = QString::fromUtf8(line.mid(5));
        if (!IsHandOverProjectPath(path)) {
            answer = "refused: not a project folder (.mfw) or project file (.fwd)\n";
        } else if (!handler_ || !handler_(path)) {
            // The handler is reached only with a path that passed the check above; a missing
            // handler and one that returns false get the same answer.
            answer = "refused: the program cannot open a project now\n";
        } else {
            answer = "ok\n";
        }
    }
    socket->write(answer);
    socket->flush();
    // The socket closes once pending bytes are written, so the answer is not cut off.
    socket->disconnectFromServer();
}

HandOverResult SendHandOver(const QString& folder, const QString& path, int timeoutMs) {
    HandOverResult result;
    if (folder.isEmpty()) {
        result.reason = QStringLiteral("no private folder for the hand-over socket");
        return result;
    }
    QLocalSocket socket;
    socket.connectToServer(HandOverSocketPath(folder));
    if (!socket.waitForConnected(timeoutMs)) {
        result.reason = QStringLiteral("no running Framewick answers");
        return result;
    }
    // From here on a failure means that a run was reached but did not accept, which the caller can
    // tell from nobody listening.
    result.connected = true;
    socket.write("open " + path.toUtf8() + "\n");
    if (!socket.waitForBytesWritten(timeoutMs)) {
        result.reason = QStringLiteral("the running Framewick did not take the request");
        return result;
    }
    QByteArray reply;
    // The reply may come in pieces, so reading goes on until a newline, the size limit or a wait
    // that fails. The timeout applies to each wait, not to the whole exchange.
    while (!reply.contains('\n') && reply.size() < kMaxLine) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs)) {
            break;
        }
        reply += socket.read(kMaxLine - reply.size());
    }
    // Without a newline indexOf gives -1 and left(-1) is empty, so a reply cut short ends as "no
    // answer" below.
    reply = reply.left(reply.indexOf('\n')).trimmed();
    if (reply == "ok") {
        result.accepted = true;
    } else if (reply.startsWith("refused: ")) {
        // "refused: " is nine bytes. The rest comes from the other process, so it is cut to 200
        // characters.
        result.reason = QString::fromUtf8(reply.mid(9)).left(200);
    } else {
        result.reason = QStringLiteral("no answer from the running Framewick");
    }
    return result;
}
