#pragma once
// A random token made once per process and carried in the data of the drags this program starts, so
// that a drop target can tell its own drags from the same format offered by another program.

#include <QByteArray>
#include <QByteArrayView>

// The token of this process: kDragTokenSize random bytes, the same for the whole run.
QByteArray ProcessDragToken();
// Whether `token` is this process's token.
bool IsProcessDragToken(QByteArrayView token);

inline constexpr qsizetype kDragTokenSize = 16;
