#include "bridgeviews/MediaInfoWndController.h"

#include <QFileInfo>
#include <QLabel>
#include <QStringList>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/CreateMediaFileResource.h"
#include "controls/ModalRunner.h"
#include "resource/CAudioTrack.h"
#include "resource/CSubtitleTrack.h"
#include "resource/CVideoTrack.h"
#include "resource/MediaFileResource.h"
#include "util/Localize.h"
#include "util/MediaInfoText.h"

namespace {

QString Line(const char* name, const QString& value) { return QStringLiteral("%1: %2").arg(QLatin1String(name), value); }

QString Rate(TrackRational rate) {
    return rate.den != 0 ? QString::number(static_cast<double>(rate.num) / rate.den, 'f', 3) : QStringLiteral("0");
}

void AppendTrack(QStringList& lines, CTrack* track) {
    if (auto* video = dynamic_cast<CVideoTrack*>(track)) {
        lines << QString() << QStringLiteral("Video");
        lines << Line("Codec", QString::fromStdString(video->GetCodec()));
        lines << Line("Size", QStringLiteral("%1x%2").arg(video->GetWidth()).arg(video->GetHeight()));
        lines << Line("Frame rate", Rate(video->GetAvgFrameRate()));
    } else if (auto* audio = dynamic_cast<CAudioTrack*>(track)) {
        lines << QString() << QStringLiteral("Audio");
        lines << Line("Codec", QString::fromStdString(audio->GetCodec()));
        lines << Line("Sample rate", QStringLiteral("%1 Hz").arg(audio->GetSamplerate()));
        lines << Line("Channels", QString::number(audio->Channels().size()));
    } else if (dynamic_cast<CSubtitleTrack*>(track) != nullptr) {
        lines << QString() << QStringLiteral("Text");
        lines << Line("Codec", QString::fromStdString(track->GetCodec()));
    } else {
        return;
    }
    if (track->GetBitrate() > 0) {
        lines << Line("Bit rate", QStringLiteral("%1 kb/s").arg(track->GetBitrate() / 1000));
    }
}

}  // namespace

std::unique_ptr<MediaInfoWndController> MediaInfoWndController::initWithMediaFilePath(const QString& path,
                                                                                     QWidget* parent) {
    if (path.isEmpty()) {
        return nullptr;
    }
    return std::make_unique<MediaInfoWndController>(path, parent);
}

MediaInfoWndController::MediaInfoWndController(const QString& path, QWidget* parent)
    : QDialog(parent), filePath_(path), fileNameLabel_(new QLabel(this)), textView_(new QTextEdit(this)) {
    setObjectName(QStringLiteral("MediaInfoWndController"));
    setWindowTitle(QString());
    setModal(true);
    fileNameLabel_->setTextFormat(Qt::PlainText);
    fileNameLabel_->setText(QFileInfo(path).fileName());
    textView_->setReadOnly(true);
    textView_->setMinimumSize(420, 320);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileNameLabel_);
    layout->addWidget(textView_);
    BuildMediaInfoText(textView_->document(), ReadMediaInfoText(path));
}

void MediaInfoWndController::showWindow() { CurrentModalRunner().runModal(*this); }

QString MediaInfoWndController::ReadMediaInfoText(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    std::unique_ptr<MediaFileResource> probe(CreateMediaFileResource(nullptr, utf8.constData(), "media-info"));
    if (!probe) {
        return {};
    }
    QStringList lines;
    lines << QStringLiteral("General");
    lines << Line("Complete name", path);
    lines << Line("Duration", QStringLiteral("%1 s").arg(probe->GetDuration(), 0, 'f', 3));
    if (probe->GetBitrate() > 0) {
        lines << Line("Overall bit rate", QStringLiteral("%1 kb/s").arg(probe->GetBitrate() / 1000));
    }
    for (size_t i = 0; i < probe->GetTrackCount(); ++i) {
        AppendTrack(lines, probe->GetTrack(i));
    }
    return lines.join(QLatin1Char('\n'));
}
