/*
 * Fills a recent-project entry by copying the project's strings, list index and save time, so the
 * ProjectInfo is needed only during the constructor or a syncDate call.
 */
#include "bridge/RCTProject.h"

#include <QFileInfo>

#include "app/ProjectInfo.h"

RCTProject::RCTProject(const ProjectInfo& project, int srcIndex)
    : name_(QString::fromStdString(project.name)),
      path_(QString::fromStdString(project.folder)),
      projectFilePath_(QString::fromStdString(project.projectFile)),
      index_(srcIndex) {
    const QString snapshot = path_ + "/" + name_ + ".png";
    if (QFileInfo::exists(snapshot)) {
        thumbnailFilePath_ = snapshot;
    }
    syncDate(project);
}

void RCTProject::syncDate(const ProjectInfo& project) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    project.GetSaveDate(year, month, day);
    project.GetSaveTime(hour, minute, second);
    // Local time, as the save time was taken.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Zeros left in year, month and day, or a date such as 30 February, make the QDate invalid, so
    // modifyDate_ becomes a null QDateTime.
    modifyDate_ = date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}
