#include "util/NSColorFromHex.h"

QColor NSColorFromHex(const QString& text) {
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
    }
    bool ok = false;
    const unsigned int value = digits.isEmpty() ? 0u : digits.toUInt(&ok, 16);
    const unsigned int rgb = ok ? value : 0u;
    return QColor::fromRgbF(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f);
}
