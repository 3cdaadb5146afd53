#pragma once
// The new-project window, run modally when the program starts without a project and after a project
// is closed. On the left the user sets up a new project (name, storage folder, a preset or custom
// canvas size, frame rate); on the right the recent projects are listed as tiles that open, show
// their folder or go (from the list or to the Trash). The window ends cancelled (0), with a new
// project (1) or with an existing project opening (2), and remembers the chosen canvas size.

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

#include "controls/MouseTrackingCollectionView.h"
#include "shell/NewProjectRules.h"

class CNAlert;
class ColorBGButton;
class LCBBoxCell;
class LPPUButton;
class MouseOverTitledColorBGButton;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RCTProject;
class VEProjectItem;
class VideoEditorAppWrapper;

// The recent-projects grid: remembers where the last press was, so a tile can tell which of its
// buttons was pressed.
class RecentProjectsView : public MouseTrackingCollectionView {
    Q_OBJECT
public:
    explicit RecentProjectsView(QWidget* parent = nullptr);
    QPoint lastPressPoint() const { return lastPress_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPoint lastPress_;
};

// The thumbnails of recent projects for the rest of the run, by picture path. Read and written on
// the GUI thread only; the pictures are read on the pool and handed over here.
class ProjectThumbnailCache : public QObject {
    Q_OBJECT
public:
    // Made on first use (on the GUI thread); lives until the process ends.
    static ProjectThumbnailCache& instance();
    bool contains(const QString& path) const { return images_.contains(path); }
    QImage image(const QString& path) const { return images_.value(path); }
    void store(const QString& path, const QImage& image);
    // Reads `path` scaled to fit 160 x 90; null when it is no readable picture. Any thread.
    static QImage ReadThumbnail(const QString& path);

Q_SIGNALS:
    void thumbnailArrived(const QString& path);

private:
    QHash<QString, QImage> images_;
};

class NewProjWndController : public QDialog, public MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    // `app` is not owned and outlives the window. Builds the window, fills the recent projects and
    // runs the set-up (stored folder, canvas size, proposed name, free space, thumbnails).
    explicit NewProjWndController(VideoEditorAppWrapper* app, QWidget* parent = nullptr);
    ~NewProjWndController() override;

    // Runs the window modally (through the modal runner); returns once it has closed.
    void showWindow();
    int newProj() const { return newProj_; }
    QSize resolution() const { return resolution_; }
    VideoEditorAppWrapper* app() const { return app_; }
    const std::vector<std::shared_ptr<RCTProject>>& projectDatasource() const { return projectDatasource_; }
    void setProjectDatasource(std::vector<std::shared_ptr<RCTProject>> projects);
    const std::vector<ResolutionPreset>& presets() const { return presets_; }
    static const QString& windowBackgroundHex();

    // Today's date for the proposed name (the clock's by default).
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }
    // Makes the project (the wrapper's newProject by default).
    void setProjectCreator(std::function<bool(const QVariantMap&)> creator) { creator_ = std::move(creator); }

    // ---- set-up and actions ----
    void setupResolutionSize();
    void selectResolution(double width, double height);
    void customCheckButtonClicked();
    void customResolutionSelectionDidChange();
    void checkOutputNameField();
    void onBrowseLocation();
    void onNewProject();
    void onOpenProject();
    void cancel();
    void onAppWillOpenExistProject();
    bool windowShouldClose();
    // The application cannot be quit from a menu while the window is up.
    bool validateMenuItem(const QAction* item) const;
    // The size the custom fields or the chosen preset give now.
    QSize chosenSize() const;
    bool isCustom() const;

    // ---- recent projects ----
    std::vector<std::shared_ptr<RCTProject>> processDatasource() const;
    // Starts reading the thumbnails that are not cached yet (on the pool).
    void loadAllImage();
    // The picture a tile shows for `project`: its cached thumbnail or the placeholder.
    QImage pictureFor(const RCTProject& project) const;
    void removeItem(VEProjectItem* item);
    // The remove dialog for `project`: nothing, off the list, or off the list and to the Trash.
    void removeProject(const std::shared_ptr<RCTProject>& project);
    void openItem(VEProjectItem* item);
    // The number of thumbnail reads still running.
    int pendingThumbnails() const { return pendingThumbnails_; }

    // ---- outlets (children of the window) ----
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* locationField() const { return locationField_; }
    LPPUButton* videoResolutionPopup() const { return videoResolutionPopup_; }
    LPPUButton* videoFPSPopup() const { return videoFPSPopup_; }
    QCheckBox* customBtn() const { return customBtn_; }
    LCBBoxCell* widthComboBox() const { return widthComboBox_; }
    LCBBoxCell* heightComboBox() const { return heightComboBox_; }
    QLabel* widthNameLabel() const { return widthNameLabel_; }
    QLabel* heightNameLabel() const { return heightNameLabel_; }
    QLabel* resolutionLabel() const { return resolutionLabel_; }
    QLabel* freeSizeLabel() const { return freeSizeLabel_; }
    ColorBGButton* projectNewButton() const { return projectNewButton_; }
    MouseOverTitledColorBGButton* projectOpenButton() const { return projectOpenButton_; }
    QPushButton* browseButton() const { return browseButton_; }
    RecentProjectsView* recentlyProjectCollectionView() const { return recentlyProjectCollectionView_; }
    QLabel* recentProjectTitleLabel() const { return recentProjectTitleLabel_; }
    QLabel* recentProjectCountLabel() const { return recentProjectCountLabel_; }
    QWidget* emptyPlaceHolderView() const { return emptyPlaceHolderView_; }

    // ---- MouseTrackingCollectionViewDelegate ----
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView*, int) override;
    std::optional<QMarginsF> insetForSection(MouseTrackingCollectionView*, int) override;
    void doubleClickedItem(MouseTrackingCollectionView* view, MouseTrackingCollectionViewItem* item) override;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildViews();
    void awakeFromNib();
    void windowDidLoad();
    void closeWith(int result);
    void windowWillClose();
    void updateCountLabel();
    void onNameChanged();
    void onComboEdited(LCBBoxCell* box);
    void onThumbnailArrived(const QString& path);
    void showSheetAlert(const QString& message, const QString& informative);
    int runModalAlert(CNAlert& alert);

    VideoEditorAppWrapper* app_;  // not owned
    int newProj_ = 0;
    QSize resolution_;
    bool closing_ = false;
    std::vector<ResolutionPreset> presets_;
    std::vector<std::shared_ptr<RCTProject>> projectDatasource_;
    std::function<QDate()> today_;
    std::function<bool(const QVariantMap&)> creator_;
    int pendingThumbnails_ = 0;
    QMetaObject::Connection openObservation_;

    // Children of the window (owned through the widget tree).
    QLineEdit* nameField_ = nullptr;
    QLineEdit* locationField_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    LPPUButton* videoResolutionPopup_ = nullptr;
    LPPUButton* videoFPSPopup_ = nullptr;
    QCheckBox* customBtn_ = nullptr;
    LCBBoxCell* widthComboBox_ = nullptr;
    LCBBoxCell* heightComboBox_ = nullptr;
    QLabel* widthNameLabel_ = nullptr;
    QLabel* heightNameLabel_ = nullptr;
    QLabel* resolutionLabel_ = nullptr;
    QLabel* freeSizeLabel_ = nullptr;
    ColorBGButton* projectNewButton_ = nullptr;
    MouseOverTitledColorBGButton* projectOpenButton_ = nullptr;
    RecentProjectsView* recentlyProjectCollectionView_ = nullptr;
    QLabel* recentProjectTitleLabel_ = nullptr;
    QLabel* recentProjectCountLabel_ = nullptr;
    QWidget* emptyPlaceHolderView_ = nullptr;
};
