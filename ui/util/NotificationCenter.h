#pragma once
// The process's notification centre: named announcements with a sender and a user-info map, as the
// engine bridge posts them ("AppSaveStatusChanged", "TimelineDataDidChanged", "AVAddRemove", ...).
//
// Observers connect to `posted` (filtering by name themselves) or use `observe`, which filters by
// name and, when given, by sender. Delivery is synchronous on the posting thread; post from the GUI
// thread, or use PostNotificationOnMainThread from anywhere.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    // The default centre, made on first use and owned by the process (it lives as long as the
    // application object, whose thread it belongs to).
    static NotificationCenter& defaultCenter();

    explicit NotificationCenter(QObject* parent = nullptr);

    void post(const QString& name, QObject* sender = nullptr, const QVariantMap& userInfo = {});

    using Handler = std::function<void(QObject* sender, const QVariantMap& userInfo)>;
    // Calls `handler` for every notification named `name` (and sent by `sender` when it is not null)
    // while `context` lives. Returns the connection, so an observer can also disconnect early.
    QMetaObject::Connection observe(const QString& name, QObject* context, Handler handler,
                                    QObject* sender = nullptr);

Q_SIGNALS:
    void posted(const QString& name, QObject* sender, const QVariantMap& userInfo);
};

// Posts on the default centre from any thread: at once on the GUI thread, otherwise queued to it.
// A queued post whose sender was destroyed before it runs is dropped.
void PostNotificationOnMainThread(const QString& name, QObject* sender = nullptr,
                                  const QVariantMap& userInfo = {});
