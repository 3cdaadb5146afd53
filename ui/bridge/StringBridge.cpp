// Text and colour conversions between the engine and the interface.
#include "bridge/StringBridge.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

#include "bridge/SubtitleDailogPropertyMgrWrapper.h"

std::string NSStringToString(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const QStringView kept = nul < 0 ? QStringView(text) : QStringView(text).left(nul);
    // Stateless: a lone surrogate at the end is an error too, not a pending half.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(kept);
    if (encoder.hasError()) {
        return {};
    }
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString StringToNSString(const std::string& utf8) {
    const size_t length = std::strlen(utf8.c_str());  // the text ends at the first NUL
    if (length == 0) {
        return QStringLiteral("");
    }
    // A leading byte-order mark is text like any other; an incomplete sequence at the end is an
    // error.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(length)));
    if (decoder.hasError()) {
        return {};
    }
    return text;
}

std::u16string NSStringToU16String(const QString& text) {
    const qsizetype length = text.size();
    if (length == 0) {
        return {};
    }
    std::u16string units(static_cast<size_t>(length), u'\0');
    std::memcpy(units.data(), text.utf16(), static_cast<size_t>(length) * sizeof(char16_t));
    return units;
}

QString U16StringToNSString(const std::u16string& utf16) {
    if (utf16.empty()) {
        return QStringLiteral("");
    }
    return QString(reinterpret_cast<const QChar*>(utf16.data()), static_cast<qsizetype>(utf16.size()));
}

QString WStringToNSString(const std::u32string& utf32) {
    if (utf32.empty()) {
        return QStringLiteral("");
    }
    for (const char32_t c : utf32) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return {};
        }
    }
    return QString::fromUcs4(utf32.data(), static_cast<qsizetype>(utf32.size()));
}

QColor AssColorToNSColor(std::uint32_t colour) {
    return SubtitleDailogPropertyMgrWrapper::toNSColor(colour);
}

std::uint32_t NSColorToAssColor(const QColor& colour) {
    return SubtitleDailogPropertyMgrWrapper::fromNSColor(colour);
}
