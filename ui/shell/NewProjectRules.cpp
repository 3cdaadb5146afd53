/*
 * Turns preset rows into menu titles, reads sizes back out of those titles, and decides which
 * names, sizes and paths a project may use. No state is kept between calls; what ties the
 * functions together is the "W x H" layout, which PresetTitle writes and ParseResolution and
 * TitleIndexForSize read. Those readers and the name proposal share ReadInteger, which moves a
 * cursor through the text. The path checks ask the file system, so their answers hold only for the
 * moment of the call.
 */
#include "shell/NewProjectRules.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <set>

#include "bridge/VideoEditorAppWrapper.h"
#include "util/Localize.h"

// Keeps one preset per row in row order, separators included, so an index means the same in both
// lists. A missing or unconvertible value becomes 0, an empty tag or false; the row is not
// dropped.
std::vector<ResolutionPreset> PresetsFromRows(const QList<QVariantMap>& rows) {
    std::vector<ResolutionPreset> presets;
    presets.reserve(static_cast<size_t>(rows.size()));
    for (const QVariantMap& row : rows) {
        ResolutionPreset preset;
        preset.width = row.value(QStringLiteral("width")).toInt();
        preset.height = row.value(QStringLiteral("height")).toInt();
        preset.ratioW = row.value(QStringLiteral("ratio_w")).toDouble();
        preset.ratioH = row.value(QStringLiteral("ratio_h")).toDouble();
        preset.tag = row.value(QStringLiteral("tag")).toString();
        preset.separator = row.value(QStringLiteral("separator")).toBool();
        presets.push_back(preset);
    }
    return presets;
}

QString PresetTitle(const ResolutionPreset& preset) {
    // The readers skip exactly three characters between the numbers, so this spacing must stay.
    // The negative field width pads the height on its right: 720 by 1280 gives " 720 x 1280", 11
    // characters, and the justification adds the space before the bracket.
    QString size = QStringLiteral("%1 x %2")
                       .arg(preset.width, 4, 10, QLatin1Char(' '))
                       .arg(preset.height, -4, 10, QLatin1Char(' '));
    size = size.leftJustified(12, QLatin1Char(' '), true);
    QString title = QStringLiteral("%1(%2 : %3)")
                        .arg(size, QString::number(preset.ratioW), QString::number(preset.ratioH));
    if (!preset.tag.isEmpty()) {
        title += QStringLiteral(" ") + preset.tag;
    }
    return title;
}

std::vector<int> ComboValues(const std::vector<ResolutionPreset>& presets) {
    std::set<int, std::greater<>> values;
    for (const ResolutionPreset& preset : presets) {
        values.insert(preset.width);
        values.insert(preset.height);
    }
    return {values.begin(), values.end()};
}

namespace {

// Reads an integer after optional spaces; none when no digit follows.
std::optional<long long> ReadInteger(const QString& text, qsizetype& at) {
    // Bounds are tested before each read, so a cursor already past the end gives none. Callers
    // rely on this after jumping over the separator.
    while (at < text.size() && text.at(at).isSpace()) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text.at(at) == QLatin1Char('-') || text.at(at) == QLatin1Char('+'))) {
        negative = text.at(at) == QLatin1Char('-');
        ++at;
    }
    long long value = 0;
    bool any = false;
    // Stopping at a billion prevents overflow: "12345678901" stops at 1234567890, the next loop
    // skips the last digit, and the cap makes it 1,000,000,000, which still fits the callers'
    // casts to int.
    while (at < text.size() && text.at(at).isDigit() && value < 1'000'000'000LL) {
        value = value * 10 + text.at(at).digitValue();
        any = true;
        ++at;
    }
    while (at < text.size() && text.at(at).isDigit()) {
        ++at;  // beyond any real size: the value saturates
    }
    if (!any) {
        return std::nullopt;
    }
    value = std::min(value, 1'000'000'000LL);
    return negative ? -value : value;
}

}  // namespace

int LeadingInteger(const QString& text) {
    qsizetype at = 0;
    return static_cast<int>(ReadInteger(text, at).value_or(0));
}

QSize ParseResolution(const QString& text) {
    qsizetype at = 0;
    const std::optional<long long> first = ReadInteger(text, at);
    if (first) {
        // In "1920 x 1080" the cursor stands at 4 after the width and moves to 7, the first digit
        // of the height.
        at += 3;  // " x "
    }
    const std::optional<long long> second = first ? ReadInteger(text, at) : std::nullopt;
    if (first && second && *first > 0 && *second > 0) {
        return QSize(static_cast<int>(*first), static_cast<int>(*second));
    }
    return QSize(1920, 1080);
}

// Unlike ParseResolution this has no fallback size, so an unreadable title can't pass for 1920 x
// 1080. Empty titles are skipped but still counted, which keeps the index valid for the caller's
// list.
std::optional<int> TitleIndexForSize(const QStringList& titles, QSize size) {
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString trimmed = titles.at(i).trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        // Exact width and height, read back from the title: "720 x 128" never matches "720 x 1280".
        qsizetype at = 0;
        const std::optional<long long> w = ReadInteger(trimmed, at);
        at += 3;
        const std::optional<long long> h = w ? ReadInteger(trimmed, at) : std::nullopt;
        if (w && h && *w == size.width() && *h == size.height()) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

QString ResolutionDescription(QSize size, const std::vector<ResolutionPreset>& presets) {
    const int w = size.width();
    const int h = size.height();
    for (const ResolutionPreset& preset : presets) {
        if (preset.width == w && preset.height == h) {
            QString text = LocalizedString(QStringLiteral("Resolution : %1 x %2 (%3 : %4)"))
                               .arg(w)
                               .arg(h)
                               .arg(QString::number(preset.ratioW), QString::number(preset.ratioH));
            if (!preset.tag.isEmpty()) {
                text += QStringLiteral(" ") + preset.tag;
            }
            return text;
        }
    }
    // The lower bound of 1 avoids dividing by zero for a 0 x 0 size.
    const int divisor = std::max(1, std::gcd(w, h));
    const int rw = w / divisor;
    const int rh = h / divisor;
    // 1000 x 700 reduces to 10 : 7 and is shown so; 1921 x 1081 has no common divisor, so it is
    // shown as 1.78 : 1.0.
    if (rh <= 100) {
        return LocalizedString(QStringLiteral("Resolution : %1 x %2 (%3 : %4)")).arg(w).arg(h).arg(rw).arg(rh);
    }
    return LocalizedString(QStringLiteral("Resolution : %1 x %2 (%3 : %4)"))
        .arg(w)
        .arg(h)
        .arg(QString::number(static_cast<double>(rw) / rh, 'f', 2), QStringLiteral("1.0"));
}

bool AcceptableSize(QSize size) {
    return size.width() >= kMinimumSide && size.width() <= kMaximumSide && size.height() >= kMinimumSide &&
           size.height() <= kMaximumSide;
}

int ClampSide(int value) {
    return std::clamp(value, kMinimumSide, kMaximumSide);
}

QString ProposeProjectName(const QStringList& names, const QDate& today) {
    const QString prefix = today.toString(QStringLiteral("yyyyMM-dd-"));
    // Starting at -1 makes the first proposal of a day end in 0.
    long long largest = -1;
    for (const QString& name : names) {
        if (!name.startsWith(prefix)) {
            continue;
        }
        // The number at the start of the rest ("7" of "...-7.mfw"); 0 when there is none.
        qsizetype at = prefix.size();
        // A name with the prefix but no number counts as 0, so the next proposal ends in 1.
        const long long number = ReadInteger(name, at).value_or(0);
        largest = std::max(largest, number);
    }
    QString proposed = largest <= 9'999'999 ? prefix + QString::number(largest + 1)
                                            : LocalizedString(QStringLiteral("Untitled"));
    if (proposed.size() > 128) {
        proposed.truncate(128);
    }
    return proposed;
}

// An empty name passes here; ProjectPathInsideFolder turns it down, because its path cleans to the
// folder itself.
std::optional<QString> ProjectNameProblem(const QString& name) {
    const bool control = std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (name.contains(QLatin1Char('/')) || control || name == QStringLiteral(".") || name == QStringLiteral("..")) {
        return LocalizedString(QStringLiteral("The project name can't contain \"/\" or control characters, "
                                              "and can't be \".\" or \"..\"."));
    }
    return std::nullopt;
}

bool ProjectPathInsideFolder(const QString& folder, const QString& name) {
    const QFileInfo info(folder);
    // The canonical path is empty when the folder doesn't exist; the cleaned absolute path then
    // stands in, with links unresolved.
    const QString base = info.canonicalFilePath().isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                                                            : info.canonicalFilePath();
    const QString project = QDir::cleanPath(base + QLatin1Char('/') + name);
    // The closing slash stops a sibling from matching: "../bc" in "/a/b" cleans to "/a/bc", which
    // starts with "/a/b" but not "/a/b/". The root already ends in a slash and must not get a
    // second.
    return project.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')) && project != base;
}

QString FreeSizeText(qint64 bytes) {
    const double s = static_cast<double>(bytes);
    // The limits are strict, so exactly 1e9 bytes reads "1000.00 MB".
    if (s > 1e9) {
        return QString::asprintf("%.2f GB", s / 1e9);
    }
    if (s > 1e6) {
        return QString::asprintf("%.2f MB", s / 1e6);
    }
    return QString::asprintf("%.2f KB", s / 1000.0);
}

std::optional<QString> TrashTargetFor(const QString& folder, const QString& projectFile, const QString& home) {
    const QString file = QFileInfo(projectFile).canonicalFilePath();
    const QString dir = QFileInfo(folder).canonicalFilePath();
    // A canonical path is empty for something that doesn't exist, so both the folder and the file
    // must be present.
    if (file.isEmpty() || dir.isEmpty() || !QFileInfo(file).isFile()) {
        return std::nullopt;
    }
    const QString homeDir = QFileInfo(home).canonicalFilePath();
    const QString parent = QFileInfo(file).absolutePath();
    if (parent != dir) {
        return std::nullopt;  // the file is not in the folder the list names
    }
    const QString bundleSuffix = QStringLiteral(".") + VideoEditorAppWrapper::projectBundleExtension();
    const QString fileSuffix = QStringLiteral(".") + VideoEditorAppWrapper::projectFileExtension();
    // The whole folder goes only when it shares the file's base name, since everything else in it
    // goes too. This test must come before the file-only one, which would also accept such a
    // project and leave its folder behind.
    if (dir.endsWith(bundleSuffix) && QFileInfo(dir).completeBaseName() == QFileInfo(file).completeBaseName() &&
        file.endsWith(fileSuffix) && dir != homeDir && dir != QStringLiteral("/")) {
        return dir;
    }
    if (file.endsWith(fileSuffix) && file != homeDir && file != QStringLiteral("/")) {
        return file;
    }
    return std::nullopt;
}
