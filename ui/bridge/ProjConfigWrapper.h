#pragma once
// The settings of the open project: its editing environment (ruler, snapping, zoom, play-head,
// icon size, export profile) and the canvas, frame rate and background colour of its record.
// Valid only while that record is the current project; the application wrapper replaces it when
// the project changes. GUI thread only.

#include <QByteArray>
#include <QColor>
#include <QSize>

#include <cstdint>
#include <memory>

#include "encoder/ExportSettings.h"

class MyEnvironmentInfo;
class ProjectInfo;


class ProjConfigWrapper {
public:
    // Null for a missing project or one without an editing environment.
    static std::unique_ptr<ProjConfigWrapper> create(ProjectInfo* project);

    ProjectInfo* c_projinfo() const { return prjinfo_; }

    bool isRulerHidden() const;
    void setRulerHidden(bool hidden);
    bool autoSnap() const;
    void setAutoSnap(bool snap);
    double displayPercent() const;
    void setDisplayPercent(double percent);
    double timelinePlayPos() const;
    void setTimelinePlayPos(double position);
    int iconSize() const;
    void setIconSize(int size);

    // From the player settings when the project has them, else from the record.
    QSize resolution() const;
    VideoFPS frameRate() const;
    uint32_t backgroundColor2() const;  // 0xRRGGBB00
    QColor backgroundColor() const;
    // num / den of frameRate; 0 when den is not positive.
    double quickFrameRate() const;

    // The chosen export profile, decoded; a null array when none is stored (or the stored text is
    // no Base64). Setting an empty array keeps the stored profile.
    QByteArray exportProfileData() const;
    void setExportProfileData(const QByteArray& data);

private:
    ProjConfigWrapper(ProjectInfo* project, MyEnvironmentInfo* environment);

    ProjectInfo* prjinfo_;     // not owned
    MyEnvironmentInfo* env_;  // not owned; the record's environment
};
