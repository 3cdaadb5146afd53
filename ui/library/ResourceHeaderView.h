#pragma once
// The section headers of the library grid, drawn by the grid into its header bands: a group's
// header (" Video " then "(3)", the count in a darker grey, and the collapse button at the right)
// and, while a folder is open, the folder header (a back button 24 points high, the folder's name
// and its number of files).

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector>

#include <memory>

class ILibraryGroup;
class QPainter;

class ResourceHeaderView {
public:
    // One coloured part of the collapse button's title.
    struct TitleRun {
        QString text;
        QColor colour;
    };

    // Fills the title from the group: the localised name between spaces, then "(count)" of the
    // nodes the group shows after filtering; the count part in 0x666666, the rest 0xCCCCCC.
    void setupHeaderViewWithGroup(const std::shared_ptr<ILibraryGroup>& group);
    void setSectionIndex(int section) { sectionIndex_ = section; }
    int sectionIndex() const { return sectionIndex_; }
    void setCollapsed(bool collapsed) { collapsed_ = collapsed; }
    bool isCollapsed() const { return collapsed_; }
    const QVector<TitleRun>& titleRuns() const { return runs_; }
    QString title() const;
    // The collapse button's images by state (normal, mouse over, pressed).
    QString normalImage() const;
    QString mouseoverImage() const;
    QString alternateImage() const;

    static QFont titleFont();
    // The collapse button fills the header's width; its title starts 12 points in.
    static QRectF collapseButtonRect(const QRectF& frame);
    static QRectF collapseIconRect(const QRectF& frame);
    void paint(QPainter& painter, const QRectF& frame) const;

private:
    int sectionIndex_ = 0;
    bool collapsed_ = false;
    QVector<TitleRun> runs_;
};

class ResourceFolderHeaderView {
public:
    static constexpr double kBackButtonHeight = 24;

    // The back button's title is localised and the button sized to fit: its width plus 12 by 24.
    ResourceFolderHeaderView();
    void updateGroupName(const QString& name) { folderName_ = name; }
    QString folderName() const { return folderName_; }
    void setCount(const QString& count) { count_ = count; }
    QString count() const { return count_; }
    QString backTitle() const { return backTitle_; }
    QSizeF backButtonSize() const;
    QRectF backButtonRect(const QRectF& frame) const;
    void paint(QPainter& painter, const QRectF& frame) const;

private:
    QString backTitle_;
    QString folderName_;
    QString count_;
};
