#include "util/NativeFileNames.h"

#include <sys/stat.h>

namespace {

// A byte that is no part of well-formed UTF-8 is 0x80 or above (ASCII always is): it becomes
// U+DC00 + byte, U+DC80 to U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

// The length of the well-formed UTF-8 sequence at `i` of `bytes` (1 to 4), or 0 when none starts
// there (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut
// sequence).
int SequenceLength(const QByteArray& bytes, qsizetype i) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) {
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong form
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (i + length > bytes.size()) {
        return 0;
    }
    if (at(i + 1) < low || at(i + 1) > high) {
        return 0;
    }
    for (int k = 2; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

}  // namespace

QString FileNameFromNative(const QByteArray& native) {
    QString name;
    name.reserve(native.size());
    qsizetype i = 0;
    while (i < native.size()) {
        const int length = SequenceLength(native, i);
        if (length == 0) {
            name.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(native[i]))));
            ++i;
            continue;
        }
        name.append(QString::fromUtf8(native.constData() + i, length));
        i += length;
    }
    return name;
}

QByteArray NativeFileName(const QString& name) {
    QByteArray native;
    native.reserve(name.size());
    qsizetype start = 0;  // the start of the run of ordinary text not yet written
    const auto flush = [&](qsizetype end) {
        if (end > start) {
            native.append(QStringView(name).mid(start, end - start).toUtf8());
        }
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        const bool escaped = unit >= kFirstEscape && unit <= kLastEscape &&
                             (i == 0 || !QChar::isHighSurrogate(name[i - 1].unicode()));
        if (escaped) {
            flush(i);
            native.append(static_cast<char>(unit - kEscapeBase));
            start = i + 1;
        }
    }
    flush(name.size());
    return native;
}

QString ReadableFileName(const QString& name) {
    QString shown;
    shown.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (unit >= kFirstEscape && unit <= kLastEscape && (i == 0 || !QChar::isHighSurrogate(name[i - 1].unicode()))) {
            shown.append(QChar(0xFFFD));
        } else if (unit < 0x20) {
            shown.append(QChar(static_cast<char16_t>(0x2400 + unit)));
        } else if (unit == 0x7F) {
            shown.append(QChar(0x2421));
        } else {
            shown.append(name[i]);
        }
    }
    return shown;
}

NativeFileKind NativeFileKindOf(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || ::stat(NativeFileName(path).constData(), &info) != 0) {
        return NativeFileKind::Missing;
    }
    return S_ISDIR(info.st_mode) ? NativeFileKind::Folder : NativeFileKind::Other;
}

QStringList LocalPathsOfUriList(const QByteArray& list) {
    QStringList paths;
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed();  // the CR of CRLF lines, stray blanks
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        const QByteArray scheme("file://");
        if (line.size() < scheme.size() || line.left(scheme.size()).toLower() != scheme) {
            continue;
        }
        QByteArray rest = line.mid(scheme.size());
        // The authority: empty or this machine's name for itself.
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0) {
            continue;
        }
        const QByteArray host = rest.left(slash).toLower();
        if (!host.isEmpty() && host != "localhost") {
            continue;
        }
        rest = rest.mid(slash);
        // No query or fragment in a file path's URI: a literal '?' or '#' arrives as %3F or %23.
        for (const char mark : {'?', '#'}) {
            const qsizetype end = rest.indexOf(mark);
            if (end >= 0) {
                rest.truncate(end);
            }
        }
        const QByteArray native = QByteArray::fromPercentEncoding(rest);
        if (native.isEmpty() || native.contains('\0')) {
            continue;
        }
        paths << FileNameFromNative(native);
    }
    return paths;
}
