/*
 * Reads and writes the open project's settings in place: the setters change the project's
 * environment directly and send no notification. Canvas size, frame rate and background colour
 * come from the player settings if the project has them, else from the record, and have no setter
 * here. The factory checks project and environment once, and the other methods rely on that
 * without testing again.
 */
#include "bridge/ProjConfigWrapper.h"

#include "app/ProjectInfo.h"
#include "bridge/AppConfWrapper.h"

std::unique_ptr<ProjConfigWrapper> ProjConfigWrapper::create(ProjectInfo* project) {
    if (project == nullptr || project->GetEnvironment() == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<ProjConfigWrapper>(new ProjConfigWrapper(project, project->GetEnvironment()));
}

ProjConfigWrapper::ProjConfigWrapper(ProjectInfo* project, MyEnvironmentInfo* environment)
    : prjinfo_(project), env_(environment) {}

// The stored flag has the opposite sense, so getter and setter both negate it: hidden true is
// stored as rulerShown false.
bool ProjConfigWrapper::isRulerHidden() const { return !env_->rulerShown; }
void ProjConfigWrapper::setRulerHidden(bool hidden) { env_->rulerShown = !hidden; }
bool ProjConfigWrapper::autoSnap() const { return env_->snapOn; }
void ProjConfigWrapper::setAutoSnap(bool snap) { env_->snapOn = snap; }
double ProjConfigWrapper::displayPercent() const { return env_->timelinePercent; }
void ProjConfigWrapper::setDisplayPercent(double percent) { env_->timelinePercent = percent; }
double ProjConfigWrapper::timelinePlayPos() const { return env_->timelinePlayPos; }
void ProjConfigWrapper::setTimelinePlayPos(double position) { env_->timelinePlayPos = position; }
int ProjConfigWrapper::iconSize() const { return env_->mediaIconSize; }
void ProjConfigWrapper::setIconSize(int size) { env_->mediaIconSize = size; }

QSize ProjConfigWrapper::resolution() const {
    if (IPlayerInfo* player = prjinfo_->GetPlayerInfo()) {
        int width = 0;
        int height = 0;
        player->GetResolution(width, height);
        return QSize(width, height);
    }
    return QSize(prjinfo_->width, prjinfo_->height);
}

VideoFPS ProjConfigWrapper::frameRate() const {
    if (IPlayerInfo* player = prjinfo_->GetPlayerInfo()) {
        int num = 0;
        int den = 0;
        player->GetFrameRate(num, den);
        return {num, den};
    }
    return {prjinfo_->frameRateNum, prjinfo_->frameRateDen};
}

uint32_t ProjConfigWrapper::backgroundColor2() const {
    // The channels start with the record's colour and are handed to the player settings to
    // overwrite, so one packing call serves both sources.
    uint8_t red = prjinfo_->red;
    uint8_t green = prjinfo_->green;
    uint8_t blue = prjinfo_->blue;
    if (IPlayerInfo* player = prjinfo_->GetPlayerInfo()) {
        player->GetBackgroundColor(red, green, blue);
    }
    return AppConfWrapper::packColor(red, green, blue);
}

QColor ProjConfigWrapper::backgroundColor() const { return AppConfWrapper::unpackColor(backgroundColor2()); }

double ProjConfigWrapper::quickFrameRate() const {
    const VideoFPS rate = frameRate();
    if (rate.den <= 0) {
        return 0.0;
    }
    // The cast makes this a floating-point division: 30000 / 1001 gives about 29.97, where an
    // integer division would give 29.
    return static_cast<double>(rate.num) / rate.den;
}

QByteArray ProjConfigWrapper::exportProfileData() const {
    if (env_->exportProfile.empty()) {
        return {};
    }
    // With this option damaged text fails as a whole. The default option would skip invalid
    // characters and return bytes that do not match what was stored.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(env_->exportProfile),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return {};
    }
    return *decoded;
}

void ProjConfigWrapper::setExportProfileData(const QByteArray& data) {
    const QByteArray text = data.toBase64();
    if (!text.isEmpty()) {
        env_->exportProfile = text.toStdString();
    }
}
