#pragma once
// One entry of the recent-project list, copied from the engine's list when it is made.

#include <QDateTime>
#include <QString>

class ProjectInfo;

class RCTProject {
public:
    RCTProject(const ProjectInfo& project, int srcIndex);

    const QString& name() const { return name_; }
    const QString& path() const { return path_; }  // the project folder
    const QString& projectFilePath() const { return projectFilePath_; }
    // The save date and time; invalid when they do not form a date.
    const QDateTime& modifyDate() const { return modifyDate_; }
    int index() const { return index_; }
    // The project's snapshot picture; null when the file does not exist.
    const QString& thumbnailFilePath() const { return thumbnailFilePath_; }

    void syncDate(const ProjectInfo& project);

private:
    QString name_;
    QString path_;
    QString projectFilePath_;
    QDateTime modifyDate_;
    int index_;
    QString thumbnailFilePath_;
};
