/*
 * Packs a percentage change into a QVariantMap, storing both values as qlonglong so readers meet
 * one integer type.
 */
#include "timeline/HeaderItemActions.h"

QVariantMap HeaderTransparencyChange::toUserInfo() const {
    QVariantMap info;
    if (begin) {
        info.insert(QStringLiteral("begin"), QVariant::fromValue<qlonglong>(*begin));
    }
    info.insert(QStringLiteral("current"), QVariant::fromValue<qlonglong>(current));
    info.insert(QStringLiteral("confirm"), confirm);
    return info;
}
