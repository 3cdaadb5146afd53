#pragma once
// The library's named pictures ("musicIcon", "videoIcon", "VoiceMemoIcon", "VEResourceSRTFiles" and
// its kin for ".ass", ".ssa" and ".lrc" files, "NSFolder", "VEResourceInused", "VEResourceRemove", "VEResourceInfo", "VEResourceFavorite",
// "VEResourceFavoriteOn", "VEResourceFolderAdd"), drawn once per process at 64 x 64 and kept.

#include <QImage>
#include <QString>

// A null image for an unknown name.
QImage LibraryImageNamed(const QString& name);

// The picture of a subtitle file at `path`, labelled with its kind ("VEResourceASSFiles" for an
// ".ass" file); the SubRip picture for a kind without one of its own.
QString SubtitleFileImageName(const QString& path);
