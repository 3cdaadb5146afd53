// The pictures of library nodes: media thumbnails with their play length, and folder covers of up
// to three media tiles with a soft shadow.
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "controls/UiHelpers.h"
#include "library/AppNodes.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceList.h"
#include "resource/Thumbnail.h"

// Fractions are dropped, not rounded, and a negative length counts as zero: 75.9 gives "1:15",
// 3725 gives "1:02:05" and -2 gives "0:00". The leading number has no padding.
QString ThumbnailLengthText(double seconds) {
    const auto total = static_cast<long long>(std::trunc(std::max(0.0, seconds)));
    if (total < 3600) {
        return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600)
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

namespace {

const QColor kCheckerLight(0x9c, 0x9c, 0x9c);
const QColor kCheckerDark(0x6c, 0x6c, 0x6c);

}  // namespace

QImage EngineThumbnailImage(const uint8_t* rgba, int width, int height, int bytesPerRow) {
    // Rows may be longer than four bytes per pixel, since bytesPerRow steps over the padding, but
    // not shorter.
    if (rgba == nullptr || width <= 0 || height <= 0 || bytesPerRow < width * 4) {
        return {};
    }
    // The scaler writes straight (not premultiplied) alpha.
    const QImage source(rgba, width, height, bytesPerRow, QImage::Format_RGBA8888);
    bool opaque = true;
    for (int y = 0; y < height && opaque; ++y) {
        // Widened before the multiplication, so the offset into a large picture does not overflow
        // int.
        const uint8_t* row = rgba + static_cast<ptrdiff_t>(y) * bytesPerRow;
        for (int x = 0; x < width; ++x) {
            if (row[x * 4 + 3] != 255) {
                opaque = false;
                break;
            }
        }
    }
    if (opaque) {
        // The source only wraps the caller's buffer; the conversion copies the pixels, so the
        // result stays valid when that buffer goes.
        return source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // A picture with transparent parts: over a checkerboard, as picture programs show transparency.
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    constexpr int kSquare = 8;
    for (int y = 0; y < height; y += kSquare) {
        for (int x = 0; x < width; x += kSquare) {
            // Column plus row of the square picks the grey: the square at (8, 0) sums to 1 and is
            // dark, the one at (8, 8) sums to 2 and is light.
            const bool light = ((x / kSquare) + (y / kSquare)) % 2 == 0;
            painter.fillRect(QRect(x, y, kSquare, kSquare), light ? kCheckerLight : kCheckerDark);
        }
    }
    painter.drawImage(QRect(0, 0, width, height), source);
    painter.end();
    return picture;
}

QImage MakeMediaThumbnail(const uint8_t* rgba, int width, int height, int bytesPerRow, double seconds,
                          bool stampLength) {
    if (width <= 0 || height <= 0 || bytesPerRow <= 0) {
        return {};
    }
    QImage picture = EngineThumbnailImage(rgba, width, height, bytesPerRow);
    // Missing data or too short rows still give a picture of the asked size, so the length label
    // has something to be drawn on.
    if (picture.isNull()) {
        picture = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    QPainter painter(&picture);
    if (stampLength) {
        const QString text = ThumbnailLengthText(seconds);
        QFont font;
        font.setPixelSize(31);
        font.setBold(true);
        const QFontMetricsF metrics(font);
        const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        // Only a label that fits; 5 from the left, 3 below the top.
        if (size.width() < width && size.height() < height) {
            painter.setFont(font);
            // The black copy is painted first because the grey text has to lie on top of it. Qt's
            // y grows downwards, so -1 moves the shadow up.
            const QRectF box(QPointF(5, 3), size);
            painter.setPen(Qt::black);  // the shadow: one right, one up
            painter.drawText(box.translated(1, -1), Qt::AlignLeft | Qt::AlignTop, text);
            painter.setPen(QColor::fromRgbF(0.75f, 0.75f, 0.75f, 1.0f));
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
    painter.end();
    return picture;
}

QImage AppMediaBase::thumb() {
    if (!mediaThumb_.isNull()) {
        return mediaThumb_;
    }
    MediaFileResource* file = mediaFile();
    Thumbnail* thumbnail = file != nullptr ? file->GetThumbnail() : nullptr;
    if (thumbnail == nullptr) {
        return {};  // not decoded yet: the next request asks again
    }
    // stampsLength is virtual: image nodes answer false and get the picture without a label.
    mediaThumb_ = MakeMediaThumbnail(thumbnail->GetData(), thumbnail->GetWidth(), thumbnail->GetHeight(),
                                     thumbnail->GetLineSize(), file->GetDuration(), stampsLength());
    return mediaThumb_;
}

// A count outside 0 to 3 is clamped, so five media give three tiles. The lower left corners are
// (50, 5), (35, 5), (20, 5) for portrait and (20, 5), (12, 11), (4, 17) otherwise, which keeps the
// tiles inside the 100 x 60 cover.
std::vector<QRectF> FolderCoverTiles(int orientation, int count) {
    std::vector<QRectF> tiles;
    for (int i = 0; i < std::clamp(count, 0, 3); ++i) {
        if (orientation == 3) {
            tiles.emplace_back(50 - 15 * i, 5, 35, 50);
        } else {
            tiles.emplace_back(20 - 8 * i, 5 + 6 * i, 78, 40);
        }
    }
    return tiles;
}

namespace {

// Box blur of the alpha of a premultiplied black mask, three passes (close to a Gaussian).
void BlurMask(QImage& mask, int radius) {
    if (radius <= 0) {
        return;
    }
    const int w = mask.width();
    const int h = mask.height();
    std::vector<int> alpha(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            alpha[static_cast<size_t>(y * w + x)] = qAlpha(line[x]);
        }
    }
    std::vector<int> scratch(alpha.size());
    // Blurs one direction at a time, which costs far less than averaging a square window. Each
    // pass reads alpha, writes scratch and then swaps the two, so the next pass works on this
    // one's result.
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            for (int i = 0; i < inner; ++i) {
                int sum = 0;
                int n = 0;
                // The window is cut off at the edges and n counts what is left: with radius 3 the
                // first pixel averages 4 values, one well inside averages 7.
                for (int k = std::max(0, i - radius); k <= std::min(inner - 1, i + radius); ++k) {
                    sum += alpha[static_cast<size_t>(horizontal ? o * w + k : k * w + o)];
                    ++n;
                }
                scratch[static_cast<size_t>(horizontal ? o * w + i : i * w + o)] = sum / n;
            }
        }
        alpha.swap(scratch);
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < w; ++x) {
            line[x] = qRgba(0, 0, 0, alpha[static_cast<size_t>(y * w + x)]);
        }
    }
}

}  // namespace

QImage AppMediaFolder::thumb() {
    if (!coverImage_.isNull()) {
        return coverImage_;
    }
    QImage cover(static_cast<int>(kCoverWidth), static_cast<int>(kCoverHeight), QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::transparent);
    auto* folder = dynamic_cast<ResourceList*>(resource_);
    // Without a list the value 1 picks the wide tiles, as anything but 3 does.
    const int orientation = folder != nullptr ? folder->GetOrientation() : 1;
    const std::vector<QRectF> tiles = FolderCoverTiles(orientation, static_cast<int>(mediaNodes_.size()));
    // With y pointing up, (1, -2) puts the shadow one right and two down on the screen.
    const QPointF shadowOffset = orientation == 3 ? QPointF(2, 0) : QPointF(1, -2);
    QPainter painter(&cover);
    painter.setRenderHint(QPainter::Antialiasing);
    // Later tiles are painted over earlier ones, so the last tile lies on top. As an example of
    // the flip, the first wide tile has y 5 and height 40, so its top edge lands at 60 - 45 = 15.
    for (size_t i = 0; i < tiles.size(); ++i) {
        // Cover coordinates have their origin at the lower left.
        const QRectF tile(tiles[i].x(), kCoverHeight - tiles[i].bottom(), tiles[i].width(), tiles[i].height());
        QPainterPath path;
        path.addRoundedRect(tile, 3, 3);
        // The shadow the black tile casts: its mask, moved by the offset (y up) and blurred.
        QImage shadow(cover.size(), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        {
            // This painter lives in its own block so that it has finished before BlurMask reads
            // and rewrites the pixels.
            QPainter mask(&shadow);
            mask.setRenderHint(QPainter::Antialiasing);
            mask.fillPath(path.translated(shadowOffset.x(), -shadowOffset.y()), Qt::black);
        }
        BlurMask(shadow, 3);
        painter.drawImage(0, 0, shadow);
        // The clip is meant for the picture alone; without the restore it would cut off the
        // border's outer half and the next tile's shadow.
        painter.save();
        painter.fillPath(path, Qt::black);
        painter.setClipPath(path);
        AppNodeBase* node = AppNode(mediaNodes_[static_cast<qsizetype>(i)].get());
        // Asking the node may fill its own picture cache. A null picture leaves the tile black.
        const QImage picture = node != nullptr ? node->thumb() : QImage();
        if (!picture.isNull()) {
            const QRectF source = AspectFitRect(tile.size(), QRectF(QPointF(0, 0), QSizeF(picture.size())));
            painter.drawImage(tile, picture, source);
        }
        painter.restore();
        painter.setPen(QPen(QColor(255, 255, 255, 128), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.end();
    coverImage_ = cover;
    return coverImage_;
}
