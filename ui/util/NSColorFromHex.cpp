/*
 * Turns hexadecimal text into an opaque colour: ScanHexInt reads the number and ColorFromRgbValue
 * splits it into channels. "0xFF8000" gives red 255, green 128 and blue 0.
 */
#include "util/NSColorFromHex.h"

namespace {

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'a' && u <= 'f') {
        return u - 'a' + 10;
    }
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    return -1;
}

}  // namespace

bool ScanHexInt(const QString& text, unsigned int* value) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    // The prefix is skipped only when a hex digit follows it. In "0xg" the scan reads the "0",
    // stops at the "x" and still succeeds with 0.
    if (i + 1 < text.size() && text.at(i) == QLatin1Char('0') &&
        (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')) && i + 2 < text.size() &&
        HexDigit(text.at(i + 2)) >= 0) {
        i += 2;
    }
    unsigned int result = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text.at(i));
        if (digit < 0) {
            break;
        }
        // Only the low 24 bits are ever used; keeping the low 32 is enough and never overflows.
        result = (result << 4) | static_cast<unsigned int>(digit);
        any = true;
    }
    if (any) {
        *value = result;
    }
    return any;
}

QColor ColorFromRgbValue(unsigned int rgb) {
    return QColor::fromRgbF(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
                            1.0f);
}

QColor NSColorFromHex(const QString& text) {
    // The zero stays when the scan finds no digit, which is how unreadable text becomes black.
    unsigned int value = 0;
    ScanHexInt(text, &value);
    return ColorFromRgbValue(value);
}
