#include "util/NotificationCenter.h"

#include "util/MainThread.h"

NotificationCenter& NotificationCenter::defaultCenter() {
    // Lives for the process, independent of any one application object; made on the GUI thread,
    // the only one that posts on it.
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter(QObject* parent) : QObject(parent) {}

void NotificationCenter::post(const QString& name, QObject* sender, const QVariantMap& userInfo) {
    Q_EMIT posted(name, sender, userInfo);
}

QMetaObject::Connection NotificationCenter::observe(const QString& name, QObject* context, Handler handler,
                                                    QObject* sender) {
    QPointer<QObject> wanted(sender);
    const bool anySender = sender == nullptr;
    return connect(this, &NotificationCenter::posted, context,
                   [name, anySender, wanted, handler = std::move(handler)](
                       const QString& posted, QObject* from, const QVariantMap& userInfo) {
                       if (posted != name) {
                           return;
                       }
                       if (!anySender && (wanted.isNull() || from != wanted.data())) {
                           return;
                       }
                       handler(from, userInfo);
                   });
}

void PostNotificationOnMainThread(const QString& name, QObject* sender, const QVariantMap& userInfo) {
    if (IsGuiThread()) {
        NotificationCenter::defaultCenter().post(name, sender, userInfo);
        return;
    }
    // A post about an object that is gone by the time it arrives says nothing: it is dropped.
    const bool hasSender = sender != nullptr;
    QPointer<QObject> guard(sender);
    DispatchAsyncToMain([name, hasSender, guard, userInfo] {
        if (hasSender && guard.isNull()) {
            return;
        }
        NotificationCenter::defaultCenter().post(name, guard.data(), userInfo);
    });
}
