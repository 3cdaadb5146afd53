#pragma once
// The new-project window's rules without widgets: the resolution presets and their titles, reading
// a size back from a title, the description of a custom size, the proposed project name, the
// accepted sizes and names, the free-space text, and what "Move to Trash" may take of a recent
// project.

#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

struct ResolutionPreset {
    int width = 0;
    int height = 0;
    double ratioW = 0;
    double ratioH = 0;
    QString tag;
    bool separator = false;
};

// The presets of the bridge's rows ({"width", "height", "ratio_w", "ratio_h", "tag", "separator"}).
std::vector<ResolutionPreset> PresetsFromRows(const QList<QVariantMap>& rows);
// "3840 x 2160 (16 : 9) 4K": width right-aligned and height left-aligned in 4 characters, the pair
// padded or cut to 12 characters, the ratio in plain numbers, then the tag when there is one.
QString PresetTitle(const ResolutionPreset& preset);
// Every width and height of the presets once, largest first.
std::vector<int> ComboValues(const std::vector<ResolutionPreset>& presets);
// The integer at the start of `text` after optional spaces; 0 when there is none.
int LeadingInteger(const QString& text);
// Two integers separated by three characters ("1920 x 1080"); 1920 x 1080 unless both are above 0.
QSize ParseResolution(const QString& text);
// The index of the first title that reads back as exactly `size`; none when no title does.
std::optional<int> TitleIndexForSize(const QStringList& titles, QSize size);
// "Resolution : W x H (a : b)" for a custom size: the preset's ratio and tag when one has the size,
// else the reduced ratio, or "(r : 1.0)" when the reduced height is above 100.
QString ResolutionDescription(QSize size, const std::vector<ResolutionPreset>& presets);

// The width and height the New button accepts.
constexpr int kMinimumSide = 100;
constexpr int kMaximumSide = 8000;
bool AcceptableSize(QSize size);
// A typed side clamped to the accepted range (at or below 100 gives 100).
int ClampSide(int value);

// "yyyyMM-dd-" plus one more than the largest number after that prefix among `names` (0 when
// none); "Untitled" (localised) past 9,999,999; cut to 128 characters.
QString ProposeProjectName(const QStringList& names, const QDate& today);
// Why a typed project name is refused (a localised message), or none when it is fine. Names are
// single path components: no "/", no control character, not "." or "..".
std::optional<QString> ProjectNameProblem(const QString& name);
// Whether the project `name` made in `folder` stays inside the folder, compared canonically.
bool ProjectPathInsideFolder(const QString& folder, const QString& name);

// "%.2f GB" / "MB" / "KB" of `bytes` in decimal units.
QString FreeSizeText(qint64 bytes);

// What "Move to Trash" removes for a recent project: its ".mfw" folder when that folder holds the
// named project file, else the project file alone; none for the home folder, "/" or anything
// that does not match (compared canonically).
std::optional<QString> TrashTargetFor(const QString& folder, const QString& projectFile, const QString& home);
