#pragma once
// The library's named pictures ("musicIcon", "videoIcon", "VoiceMemoIcon", "VEResourceSRTFiles",
// "NSFolder", "VEResourceInused", "VEResourceRemove", "VEResourceInfo", "VEResourceFavorite",
// "VEResourceFavoriteOn", "VEResourceFolderAdd"), drawn once per process at 64 x 64 and kept.

#include <QImage>
#include <QString>

// A null image for an unknown name.
QImage LibraryImageNamed(const QString& name);
