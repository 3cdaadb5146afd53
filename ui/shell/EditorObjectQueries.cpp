/*
 * Reads a number or a flag from a QObject by name through Qt's meta-object system. A property goes
 * before a method and its answer is final: a valid property that does not convert gives nothing,
 * without a look at the methods. ObjectFlag asks through ObjectNumber, so both follow the same
 * lookup.
 */
#include "shell/EditorObjectQueries.h"

#include <QMetaMethod>
#include <QVariant>

std::optional<double> ObjectNumber(const QObject* object, const char* name) {
    if (object == nullptr) {
        return std::nullopt;
    }
    const QVariant property = object->property(name);
    if (property.isValid()) {
        bool ok = false;
        const double value = property.toDouble(&ok);
        if (ok) {
            return value;
        }
        if (property.typeId() == QMetaType::Bool) {
            return property.toBool() ? 1.0 : 0.0;
        }
        return std::nullopt;
    }
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // The list includes inherited methods, base class first. A match whose return type has no
        // case below, or whose call fails, does not end the search.
        if (method.name() != name || method.parameterCount() != 0) {
            continue;
        }
        // invoke() wants a non-const object. The direct connection runs the method at once in the
        // calling thread, so `value` is filled before it is read.
        auto* target = const_cast<QObject*>(object);
        switch (method.returnType()) {
            case QMetaType::Bool: {
                bool value = false;
                if (method.invoke(target, Qt::DirectConnection, Q_RETURN_ARG(bool, value))) {
                    return value ? 1.0 : 0.0;
                }
                break;
            }
            case QMetaType::Double: {
                double value = 0;
                if (method.invoke(target, Qt::DirectConnection, Q_RETURN_ARG(double, value))) {
                    return value;
                }
                break;
            }
            case QMetaType::Int: {
                int value = 0;
                if (method.invoke(target, Qt::DirectConnection, Q_RETURN_ARG(int, value))) {
                    return value;
                }
                break;
            }
            default:
                break;
        }
    }
    return std::nullopt;
}

std::optional<bool> ObjectFlag(const QObject* object, const char* name) {
    const std::optional<double> number = ObjectNumber(object, name);
    if (!number) {
        return std::nullopt;
    }
    return *number != 0.0;
}
