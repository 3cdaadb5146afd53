/*
 * Turns the key frames held by the property wrapper into the tags the motion editor shows.
 * MakeCameraTags creates the list, and FillCameraTags later copies values into those same objects,
 * so whoever holds a tag sees it updated in place. Tags and key frames are matched by position in
 * the list alone, which is why the counts must agree. The wrapper is only read here.
 */
#include "subeditors/motion/CameraTagModel.h"

#include <QRectF>
#include <cmath>

#include "bridge/VideoPropertyMgrWrapper.h"

QVariantMap CollectNodeFrameStatus(const VideoPropertyMgrWrapper& wrapper, double fileTimeMs) {
    // This is the map that key-frame changes carry as their before and after states, so the keys
    // must stay as they are spelled here.
    const QPointF centre = wrapper.cropPos(fileTimeMs);
    const QSizeF size = wrapper.cropSize(fileTimeMs);
    return {{QStringLiteral("frame"), QRectF(centre, size)},
            {QStringLiteral("ratio"), wrapper.getSelectedCropRatio(fileTimeMs)},
            {QStringLiteral("angle"), wrapper.cropDegreeOfRotate(fileTimeMs)}};
}

CameraTagList MakeCameraTags(const VideoPropertyMgrWrapper& wrapper, TLWRange clipValidRange) {
    CameraTagList tags;
    const QList<double> nodes = wrapper.cropNodes();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        // A key frame at file time 5200 in a clip whose valid range starts at 5000 gets clip time
        // 200.
        auto tag = std::make_shared<CameraPosTag>(nodes[i] - clipValidRange.location);
        tag->setIndex(static_cast<int>(i));
        tags.push_back(std::move(tag));
    }
    return tags;
}

CameraTagFill FillCameraTags(const CameraTagList& tags, const VideoPropertyMgrWrapper& wrapper,
                             TLWRange clipValidRange) {
    return FillCameraTags(tags, wrapper, clipValidRange, wrapper.cropChoosenNode());
}

CameraTagFill FillCameraTags(const CameraTagList& tags, const VideoPropertyMgrWrapper& wrapper,
                             TLWRange clipValidRange, double chosen) {
    CameraTagFill fill;
    const QList<double> nodes = wrapper.cropNodes();
    if (nodes.size() != tags.size()) {
        return fill;  // a preset preview holds extra tags
    }
    fill.applied = true;
    const double location = clipValidRange.location;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        // Queries to the wrapper take the file time t; only what goes into the tag is shifted by
        // the location.
        const double t = nodes[i];
        CameraPosTag& tag = *tags[i];
        tag.setTime(t - location);
        tag.setName(QString::number(i + 1));
        tag.setFrame(QRectF(wrapper.cropPos(t), wrapper.cropSize(t)));
        tag.setSmooth(wrapper.cropIsSmooth(t));
        // The tolerance absorbs fractions of a millisecond: with 1000.3 chosen the key frame at
        // 1000 is selected, with 1000.5 it is not.
        tag.setSelected(chosen >= 0.0 && std::fabs(t - chosen) < 0.5);
        tag.setDegree(wrapper.cropDegreeOfRotate(t));
        double minDegree = 0.0;
        double maxDegree = 0.0;
        wrapper.cropDegreeRange(t, &minDegree, &maxDegree);
        tag.setMinDegree(minDegree);
        tag.setMaxDegree(maxDegree);
        double minTime = 0.0;
        double maxTime = 0.0;
        wrapper.cropNodeQueryRange(t, minTime, maxTime);
        tag.setMinTime(minTime - location);
        tag.setMaxTime(maxTime - location);
        double maxDuration = 0.0;
        // The call returns the hold and fills in its upper limit, so it must run before
        // setMaxDuration.
        tag.setDuration(wrapper.cropGetDuration(t, maxDuration));
        tag.setMaxDuration(maxDuration);
        if (tag.selected()) {
            fill.selected = tags[i];
        }
    }
    return fill;
}
