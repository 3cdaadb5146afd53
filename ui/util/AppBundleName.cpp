/*
 * Returns Qt's application name, read afresh at each call.
 */
#include "util/AppBundleName.h"

#include <QCoreApplication>

QString AppBundleName() {
    return QCoreApplication::applicationName();
}
