/*
 * Draws the process's token from the system's random generator on first use and compares other
 * tokens with it by length and content.
 */
#include "util/DragToken.h"

#include <QRandomGenerator>
#include <array>

QByteArray ProcessDragToken() {
    static const QByteArray token = [] {
        std::array<quint32, kDragTokenSize / 4> words{};
        QRandomGenerator::system()->fillRange(words.data(), words.size());
        return QByteArray(reinterpret_cast<const char*>(words.data()), kDragTokenSize);
    }();
    return token;
}

bool IsProcessDragToken(QByteArrayView token) { return token == QByteArrayView(ProcessDragToken()); }
