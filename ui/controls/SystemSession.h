#pragma once
// Ending the user's session or the machine: log out, restart, shut down. The desktop's form asks
// logind over the system bus, interactively, so the policy agent decides and may ask the user.

#include <QString>

class SystemSession {
public:
    virtual ~SystemSession() = default;
    // 0 when the request was accepted, else a non-zero status.
    virtual int logOut() = 0;
    virtual int restart() = 0;
    virtual int shutDown() = 0;
};

// The session in use (logind by default). Not owned; null restores logind.
SystemSession& CurrentSystemSession();
void SetSystemSession(SystemSession* session);

// The requests by their event codes: "rlgo" log out, "rest" restart, "shut" shut down; any other
// code answers -1 and sends nothing.
int SendSystemAppleEvent(const QString& code);
int LogOutUser();
int RestartComputer();
int ShutDownComputer();
