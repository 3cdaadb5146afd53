#pragma once
// The track headers' images by name: the program's image of that name when it has one, else a
// drawn glyph of the same meaning (padlock, eye, speaker, bin, plus, grip, track kinds, the
// add-track button), so that the headers' controls always show. Hover and pressed images are
// drawn lighter. Unknown names give a null pixmap.

#include <QPixmap>
#include <QString>

QPixmap HeaderIcon(const QString& name);
