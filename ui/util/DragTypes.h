#pragma once
// The MIME formats of the drags this program starts from its library grids, one per kind of item.
// Each holds JSON with the process's drag token (DragToken.h) and the dragged items; the row cells
// of the timeline accept the formats of the clips they can take.

#include <QLatin1StringView>
#include <QStringList>

inline constexpr QLatin1StringView kVideoDragType{"com.morvanta.videoDragUTI"};
inline constexpr QLatin1StringView kAudioDragType{"com.morvanta.audioDragUTI"};
inline constexpr QLatin1StringView kImageDragType{"com.morvanta.imageDragUTI"};
inline constexpr QLatin1StringView kFolderDragType{"com.morvanta.folderDragUTI"};
inline constexpr QLatin1StringView kTransitionDragType{"com.morvanta.transitionDragUTI"};
inline constexpr QLatin1StringView kVideoEffectDragType{"com.morvanta.videoEffectDragUTI"};
inline constexpr QLatin1StringView kTextTitleDragType{"com.morvanta.textTitleDragUTI"};
inline constexpr QLatin1StringView kTextOpenerDragType{"com.morvanta.textOpenerDragUTI"};
inline constexpr QLatin1StringView kTextRemarkDragType{"com.morvanta.textRemarkDragUTI"};

// Every library drag format.
inline const QStringList& LibraryDragTypes() {
    static const QStringList types = {kVideoDragType,      kAudioDragType,      kImageDragType,
                                      kFolderDragType,     kTransitionDragType, kVideoEffectDragType,
                                      kTextTitleDragType,  kTextOpenerDragType, kTextRemarkDragType};
    return types;
}
