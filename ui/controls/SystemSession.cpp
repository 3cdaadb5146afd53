/*
 * Turns a log-out, restart or shut-down request into one blocking D-Bus call to logind. The three
 * plain functions go through SendSystemAppleEvent, which picks a method on the current
 * SystemSession by code. That session is the built-in logind one unless SetSystemSession has
 * installed another.
 */
#include "controls/SystemSession.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");

int Call(const QString& path, const QString& interface, const QString& method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
    call.setArguments(args);
    call.setInteractiveAuthorizationAllowed(true);
    // Holds up the calling thread until logind answers or 25 seconds pass. An error reply, a
    // timeout or an unreachable bus all give 1, so callers cannot tell them apart.
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 25000);
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
}

class LogindSession : public SystemSession {
public:
    int logOut() override {
        // The "auto" path lets logind find the caller's session, so no session id is needed.
        return Call(QStringLiteral("/org/freedesktop/login1/session/auto"), QStringLiteral("org.freedesktop.login1.Session"),
                    QStringLiteral("Terminate"), {});
    }
    int restart() override {
        // The single argument is logind's "interactive" flag, which permits an authorization
        // prompt.
        return Call(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                    QStringLiteral("Reboot"), {true});
    }
    int shutDown() override {
        return Call(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                    QStringLiteral("PowerOff"), {true});
    }
};

SystemSession* gSession = nullptr;

}  // namespace

SystemSession& CurrentSystemSession() {
    static LogindSession logind;
    // Looked up on each call, so a replacement takes effect at once. It must outlive its use here
    // or be removed by passing null.
    return gSession != nullptr ? *gSession : logind;
}

void SetSystemSession(SystemSession* session) {
    gSession = session;
}

int SendSystemAppleEvent(const QString& code) {
    SystemSession& session = CurrentSystemSession();
    if (code == QLatin1String("rlgo")) {
        return session.logOut();
    }
    if (code == QLatin1String("rest")) {
        return session.restart();
    }
    if (code == QLatin1String("shut")) {
        return session.shutDown();
    }
    return -1;
}

int LogOutUser() {
    return SendSystemAppleEvent(QStringLiteral("rlgo"));
}

int RestartComputer() {
    return SendSystemAppleEvent(QStringLiteral("rest"));
}

int ShutDownComputer() {
    return SendSystemAppleEvent(QStringLiteral("shut"));
}
