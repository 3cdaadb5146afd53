/*
 * Runs the dialog in which a person sets up a new project, opens one through a file panel or picks
 * a recent one. The constructor builds the widgets and reads the recent projects before it
 * connects the grid to them and fills the fields from the settings. A made project, an opened one
 * and a cancel all end in closeWith, which stores the chosen canvas size and finishes the dialog
 * with 1, 2 or 0. Thumbnails are read on pool threads into a cache that outlives the window and is
 * used on the GUI thread; their arrival repaints the tiles.
 */
#include "shell/NewProjWndController.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

#include "bridge/AppConfWrapper.h"
#include "bridge/RCTProject.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/PathLineEdit.h"
#include "controls/CNAlert.h"
#include "controls/ColorBGButtons.h"
#include "controls/DarkPopups.h"
#include "controls/LSegmentControl.h"
#include "controls/ModalRunner.h"
#include "controls/OverlayScrollView.h"
#include "controls/OverlayScroller.h"
#include "controls/ScreenFit.h"
#include "library/ExportArithmetic.h"
#include "shell/ProjectFilePanels.h"
#include "shell/VEProjectItem.h"
#include "util/DNLogger.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"

namespace {

// kActive colours the controls in use and kInactive the greyed ones; customCheckButtonClicked
// swaps the two between the preset popup and the custom fields.
const QColor kActive(0x99, 0x99, 0x99);
const QColor kInactive(0x4d, 0x4d, 0x4d);
// Keys under which values are kept in the settings: with a changed text, a value stored earlier
// would no longer be found.
constexpr char kSavePathKey[] = "ProjectSavePath";
constexpr char kCanvasWidthKey[] = "VideoEditorCanvasSize_Width";
constexpr char kCanvasHeightKey[] = "VideoEditorCanvasSize_Height";
// Name of a notification. It has to equal the poster's text exactly, or onAppWillOpenExistProject
// is not called.
constexpr char kOpenExistProject[] = "AppWillOpenExistProject";

QLabel* Label(QWidget* parent, const QString& key, const QString& name = {}) {
    auto* label = new QLabel(LocalizedString(key), parent);
    label->setObjectName(name);
    return label;
}

// Sets whichever palette role is given, not only text: windowDidLoad passes Window to colour the
// background. The palette is copied, changed and set back, so the other roles keep their colours.
void NewProjWndControllerSetTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// The picture of a tile without a thumbnail ("VEProjectIcon"; drawn when the image is absent).
QImage ProjectIcon() {
    // Made by the first call and kept; later calls return QImage copies that share its pixels. The
    // first call has to come on the GUI thread, because it goes through a QPixmap.
    static const QImage icon = [] {
        const QPixmap named = NamedImage(QStringLiteral("VEProjectIcon"));
        if (!named.isNull()) {
            return named.toImage();
        }
        QImage drawn(160, 90, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(QColor(0x1e, 0x1e, 0x1e));
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x5a, 0x5a, 0x5a), 2));
        // The 36 by 32 frame is centred in the 160 by 90 picture: 62 + 18 = 80 and 29 + 16 = 45.
        painter.drawRoundedRect(QRectF(62, 29, 36, 32), 3, 3);
        painter.setBrush(QColor(0x5a, 0x5a, 0x5a));
        painter.drawPolygon(QPolygonF({QPointF(74, 37), QPointF(74, 53), QPointF(88, 45)}));
        return drawn;
    }();
    return icon;
}

}  // namespace

// ---- RecentProjectsView ----

RecentProjectsView::RecentProjectsView(QWidget* parent) : MouseTrackingCollectionView(parent) {}

void RecentProjectsView::mousePressEvent(QMouseEvent* event) {
    // Recorded before the base class handles the press, so that code it calls already finds this
    // press's position and not the one before.
    lastPress_ = event->position().toPoint();
    MouseTrackingCollectionView::mousePressEvent(event);
}

void RecentProjectsView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers the second press of a double click as this event and not as a mousePressEvent,
    // so the position is recorded here too.
    lastPress_ = event->position().toPoint();
    MouseTrackingCollectionView::mouseDoubleClickEvent(event);
}

// ---- ProjectThumbnailCache ----

ProjectThumbnailCache& ProjectThumbnailCache::instance() {
    // Lives for the whole run; made on the GUI thread by the first window.
    static auto* cache = new ProjectThumbnailCache;
    return *cache;
}

// Call it on the GUI thread only, as there is no lock around the map. A second picture for the
// same path replaces the first.
void ProjectThumbnailCache::store(const QString& path, const QImage& image) {
    images_.insert(path, image);
}

// Runs on a pool thread and therefore uses nothing but its argument, and QImage rather than
// QPixmap. The result is a null image when the file cannot be read or its size is not known before
// decoding.
QImage ProjectThumbnailCache::ReadThumbnail(const QString& path) {
    QImageReader reader(path);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        return {};
    }
    // Scaling is left to the reader, so a large picture need not be held at full size. 1920 x 1080
    // becomes 160 x 90 and 1080 x 1920 becomes 50 x 90. A strip of 4000 x 10 would come out as 160
    // x 0 in integer arithmetic; expandedTo makes that 160 x 1.
    size.scale(160, 90, Qt::KeepAspectRatio);
    reader.setScaledSize(size.expandedTo(QSize(1, 1)));
    return reader.read();
}

// ---- NewProjWndController ----

const QString& NewProjWndController::windowBackgroundHex() {
    // The same colour as the window's palette gets in windowDidLoad, here as text; change both
    // together.
    static const QString hex = QStringLiteral("0x292929");
    return hex;
}

// `app` must not be null and has to outlive the window's use: the recent projects, the settings
// and the opening of projects are all reached through it without a check. presets_ is filled here
// because windowDidLoad builds the resolution lists from it.
NewProjWndController::NewProjWndController(VideoEditorAppWrapper* app, QWidget* parent)
    : QDialog(parent), app_(app), presets_(PresetsFromRows(VideoEditorAppWrapper::buildinResolutions(0))) {
    setObjectName(QStringLiteral("NewProjWndController"));
    setWindowTitle(LocalizedString(QStringLiteral("New Project")));
    // The date source and the project maker are held as functions, and these are the defaults.
    // They must be set before windowDidLoad, which already calls today_ by way of
    // checkOutputNameField.
    today_ = [] { return QDate::currentDate(); };
    creator_ = [this](const QVariantMap& settings) { return app_->newProject(settings); };
    // Creates the cache on the GUI thread. The workers' queued calls run in the thread the cache
    // object belongs to, so it must not be first made on a pool thread.
    ProjectThumbnailCache::instance();
    buildViews();
    // Has to precede awakeFromNib: that makes this window the grid's delegate, and from then on
    // the grid may ask for the number of projects and their tiles.
    projectDatasource_ = processDatasource();
    awakeFromNib();
    windowDidLoad();
}

NewProjWndController::~NewProjWndController() {
    // The grid is a child widget and is deleted by the base class only after this class's members
    // are gone. Without the delegate taken away it could still call into them.
    if (recentlyProjectCollectionView_ != nullptr) {
        recentlyProjectCollectionView_->setCollectionDelegate(nullptr);
    }
}

void NewProjWndController::buildViews() {
    resize(960, 600);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("newProjectPane"));
    left->setFixedWidth(380);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(Label(left, QStringLiteral("Project Name")));
    nameField_ = new QLineEdit(left);
    nameField_->setObjectName(QStringLiteral("nameField"));
    column->addWidget(nameField_);
    column->addWidget(Label(left, QStringLiteral("Save to")));
    auto* locationRow = new QHBoxLayout;
    locationField_ = new PathLineEdit(left);
    locationField_->setObjectName(QStringLiteral("locationField"));
    locationField_->setReadOnly(true);
    browseButton_ = new QPushButton(LocalizedString(QStringLiteral("Browse")), left);
    browseButton_->setObjectName(QStringLiteral("browseButton"));
    locationRow->addWidget(locationField_, 1);
    locationRow->addWidget(browseButton_);
    column->addLayout(locationRow);

    column->addWidget(Label(left, QStringLiteral("Resolution")));
    videoResolutionPopup_ = new LPPUButton(left);
    videoResolutionPopup_->setObjectName(QStringLiteral("videoResolutionPopup"));
    column->addWidget(videoResolutionPopup_);
    customBtn_ = new QCheckBox(LocalizedString(QStringLiteral("Custom")), left);
    customBtn_->setObjectName(QStringLiteral("customBtn"));
    column->addWidget(customBtn_);
    auto* customRow = new QHBoxLayout;
    widthNameLabel_ = Label(left, QStringLiteral("Width"), QStringLiteral("widthNameLabel"));
    heightNameLabel_ = Label(left, QStringLiteral("Height"), QStringLiteral("heightNameLabel"));
    widthComboBox_ = new LCBBoxCell(left);
    widthComboBox_->setObjectName(QStringLiteral("widthComboBox"));
    heightComboBox_ = new LCBBoxCell(left);
    heightComboBox_->setObjectName(QStringLiteral("heightComboBox"));
    customRow->addWidget(widthNameLabel_);
    customRow->addWidget(widthComboBox_, 1);
    customRow->addWidget(heightNameLabel_);
    customRow->addWidget(heightComboBox_, 1);
    column->addLayout(customRow);
    resolutionLabel_ = Label(left, QString(), QStringLiteral("resolutionLabel"));
    column->addWidget(resolutionLabel_);
    column->addWidget(Label(left, QStringLiteral("Frame Rate")));
    videoFPSPopup_ = new LPPUButton(left);
    videoFPSPopup_->setObjectName(QStringLiteral("videoFPSPopup"));
    // The project receives the integer each title begins with.
    for (const char* rate : {"24 fps", "25 fps", "30 fps", "50 fps", "60 fps"}) {
        videoFPSPopup_->addItem(QString::fromLatin1(rate));
    }
    // Index 2 is "30 fps", the rate a project gets unless another is picked.
    videoFPSPopup_->setCurrentIndex(2);
    column->addWidget(videoFPSPopup_);
    freeSizeLabel_ = Label(left, QString(), QStringLiteral("freeSizeLabel"));
    freeSizeLabel_->setWordWrap(true);
    column->addWidget(freeSizeLabel_);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    projectOpenButton_ = new MouseOverTitledColorBGButton(left);
    projectOpenButton_->setObjectName(QStringLiteral("projectOpenButton"));
    projectOpenButton_->setFixedSize(170, 36);
    projectOpenButton_->setText(LocalizedString(QStringLiteral("Open Project")));
    projectOpenButton_->setBgColor(QColor(0x3a, 0x3a, 0x3a));
    projectOpenButton_->setHoverColor(QColor(0x46, 0x46, 0x46));
    projectOpenButton_->setDownColor(QColor(0x30, 0x30, 0x30));
    projectOpenButton_->setTitleColor(QColor(0xeb, 0xeb, 0xeb));
    projectOpenButton_->setLeftCornerRadius(4);
    projectOpenButton_->setRightCornerRadius(4);
    projectOpenButton_->awakeFromNib();
    projectNewButton_ = new ColorBGButton(left);
    projectNewButton_->setObjectName(QStringLiteral("projectNewButton"));
    projectNewButton_->setFixedSize(170, 36);
    projectNewButton_->setBgColor(QColor(0x01, 0x96, 0xff));
    projectNewButton_->setLeftCornerRadius(4);
    projectNewButton_->setRightCornerRadius(4);
    projectNewButton_->setupAttributedTitle(LocalizedString(QStringLiteral("New")), std::nullopt, QColor(Qt::white));
    buttons->addWidget(projectOpenButton_);
    buttons->addStretch(1);
    buttons->addWidget(projectNewButton_);
    column->addLayout(buttons);
    row->addWidget(left);

    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("recentProjectsPane"));
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = new QHBoxLayout;
    recentProjectTitleLabel_ = Label(right, QStringLiteral("Recent Projects"), QStringLiteral("recentProjectTitleLabel"));
    recentProjectCountLabel_ = Label(right, QString(), QStringLiteral("recentProjectCountLabel"));
    titleRow->addWidget(recentProjectTitleLabel_);
    titleRow->addWidget(recentProjectCountLabel_);
    titleRow->addStretch(1);
    rightColumn->addLayout(titleRow);
    recentlyProjectCollectionView_ = new RecentProjectsView(right);
    recentlyProjectCollectionView_->setObjectName(QStringLiteral("recentlyProjectCollectionView"));
    recentlyProjectCollectionView_->setFrameShape(QFrame::NoFrame);
    recentlyProjectCollectionView_->setAllowsMultipleSelection(false);
    // A thin scroller floats over the grid's right edge while it scrolls.
    OverlayScrollAdaptor::Install(recentlyProjectCollectionView_, Qt::Vertical)->verticalScroller()->setKnobWidth(6);
    rightColumn->addWidget(recentlyProjectCollectionView_, 1);
    emptyPlaceHolderView_ = new QWidget(recentlyProjectCollectionView_->viewport());
    emptyPlaceHolderView_->setObjectName(QStringLiteral("emptyPlaceHolderView"));
    emptyPlaceHolderView_->setFixedSize(240, 60);
    // Centred across, at 30 % of the free height from the bottom, whatever size the grid gets later.
    auto* placement = new QVBoxLayout(recentlyProjectCollectionView_->viewport());
    placement->setContentsMargins(0, 0, 0, 0);
    // Seven parts of the free height go above and three below. In a viewport 460 high, 400 are
    // free beside the placeholder's 60: 280 above it and 120 below.
    placement->addStretch(7);
    placement->addWidget(emptyPlaceHolderView_, 0, Qt::AlignHCenter);
    placement->addStretch(3);
    auto* placeholderText = new QLabel(LocalizedString(QStringLiteral("No recent projects")), emptyPlaceHolderView_);
    placeholderText->setAlignment(Qt::AlignCenter);
    placeholderText->setGeometry(0, 0, 240, 60);
    NewProjWndControllerSetTextColour(placeholderText, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    // Hidden until numberOfItemsInSection finds that there are no projects.
    emptyPlaceHolderView_->hide();
    row->addWidget(right, 1);

    connect(browseButton_, &QPushButton::clicked, this, [this] { onBrowseLocation(); });
    connect(projectNewButton_, &QAbstractButton::clicked, this, [this] { onNewProject(); });
    connect(projectOpenButton_, &QAbstractButton::clicked, this, [this] { onOpenProject(); });
    // clicked comes from the person only, not from setChecked. That is why selectResolution calls
    // customCheckButtonClicked itself after it ticks the box.
    connect(customBtn_, &QCheckBox::clicked, this, [this] { customCheckButtonClicked(); });
    connect(nameField_, &QLineEdit::textChanged, this, [this] { onNameChanged(); });
    connect(nameField_, &QLineEdit::returnPressed, this, [this] { onNewProject(); });
    for (LCBBoxCell* box : {widthComboBox_, heightComboBox_}) {
        // activated likewise reports only the person's choice from the list; text set by the
        // program leaves resolutionLabel_ as it was until customResolutionSelectionDidChange is
        // called.
        connect(box, &QComboBox::activated, this, [this] { customResolutionSelectionDidChange(); });
        // Typed sizes are corrected when editing ends and not at each key, as a half typed number
        // would otherwise be changed under the person's hands. QComboBox has a line edit only
        // while it is editable, so these boxes must be editable here.
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] { onComboEdited(box); });
    }
}

void NewProjWndController::awakeFromNib() {
    for (QWidget* control : {static_cast<QWidget*>(videoResolutionPopup_), static_cast<QWidget*>(videoFPSPopup_),
                             static_cast<QWidget*>(widthComboBox_), static_cast<QWidget*>(heightComboBox_)}) {
        control->setFixedHeight(32);
    }
    for (LPPUButton* popup : {videoResolutionPopup_, videoFPSPopup_}) {
        popup->setBorderColor(QColor(0x2e, 0x2e, 0x2e));
        popup->setBackgroundColor(QColor(0x25, 0x25, 0x25));
        popup->setCornerRadius(5);
        popup->setTitleColor(kActive);
        popup->setPullDownNorImage(PullDownArrowImage());
        popup->setPullDownOnImage(PullDownArrowImage());
        popup->setPullDownDownImage(PullDownArrowImage());
        popup->setPullDownDisImage(PullDownArrowImage());
        popup->awakeFromNib();
    }
    customBtn_->setLayoutDirection(Qt::LeftToRight);
    LocalizeControlsInView(this, true);
    LocalizeControlsInView(emptyPlaceHolderView_, true);
    recentProjectTitleLabel_->adjustSize();
    resolutionLabel_->clear();
    recentlyProjectCollectionView_->setCollectionDelegate(this);
}

void NewProjWndController::windowDidLoad() {
    // The connection is kept so that windowWillClose can end it; a notification after the close
    // would otherwise still reach this window.
    openObservation_ = NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(kOpenExistProject), this, [this](QObject*, const QVariantMap&) { onAppWillOpenExistProject(); });
    setAutoFillBackground(true);
    NewProjWndControllerSetTextColour(this, QPalette::Window, QColor(0x29, 0x29, 0x29));
    recentlyProjectCollectionView_->setFocus(Qt::OtherFocusReason);
    // The popup and the size boxes need their entries before selectResolution below looks the
    // stored size up among the titles.
    setupResolutionSize();

    AppConfWrapper* settings = app_->appSetting();
    QString folder = settings != nullptr
                         ? settings->getConfigureValue(QString::fromLatin1(kSavePathKey), AppConfWrapper::kString).toString()
                         : QString();
    // A stored folder that has gone is made again first. Only if that fails, or none was stored,
    // does the next check fall back to the documents folder; the fallback is shown but not written
    // to the settings.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        QDir().mkpath(folder);
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    locationField_->setText(folder);
    // Reads the folder from locationField_, so the field has to be filled before this call.
    checkOutputNameField();

    // Without settings the window starts at 1920 x 1080, the size selectResolution also falls back
    // to in the popup.
    const QSize canvas = settings != nullptr ? settings->canvasSize() : QSize(1920, 1080);
    selectResolution(canvas.width(), canvas.height());
    // selectResolution fills the size boxes from code, which sends no activated signal, so the
    // description and the enabled state are brought up to date by these two calls.
    customResolutionSelectionDidChange();
    customCheckButtonClicked();
    // The reload asks numberOfItemsInSection, which also decides whether the placeholder is seen.
    recentlyProjectCollectionView_->reloadData();
    updateCountLabel();

    // Asked of the file system itself, not of the mount table, which chroots and containers may lack.
    if (const std::optional<int64_t> available = FreeSpaceOf(folder)) {
        freeSizeLabel_->setText(LocalizedString(QStringLiteral("Disk %1 available, Project requires 100.00MB"))
                                    .arg(FreeSizeText(*available)));
    }
    // The proposed name is selected as a whole, so typing replaces it at once.
    nameField_->selectAll();
    nameField_->setFocus(Qt::OtherFocusReason);
    connect(&ProjectThumbnailCache::instance(), &ProjectThumbnailCache::thumbnailArrived, this,
            &NewProjWndController::onThumbnailArrived);
    loadAllImage();
}

void NewProjWndController::showWindow() {
    // Qt applies a changed modality only when a window is next shown, so it is set before the
    // runner shows the dialog.
    setWindowModality(Qt::ApplicationModal);
    FitWindowToScreen(this);
    CurrentModalRunner().runModal(*this);
}

// Replaces the list only. The caller has to reload the grid and call updateCountLabel; until then
// the old tiles and the old number remain. The next processDatasource result stored in the field
// replaces this list again.
void NewProjWndController::setProjectDatasource(std::vector<std::shared_ptr<RCTProject>> projects) {
    projectDatasource_ = std::move(projects);
}

void NewProjWndController::setupResolutionSize() {
    videoResolutionPopup_->clear();
    for (const ResolutionPreset& preset : presets_) {
        // The title is data as well as text: chosenSize parses it back into a size and
        // selectResolution searches the titles, so PresetTitle must keep a form that
        // ParseResolution and TitleIndexForSize can read.
        videoResolutionPopup_->addItem(PresetTitle(preset));
        // Inserting at count() puts the line directly after the entry just added. Separators take
        // rows too, so a row of the popup is not an index into presets_.
        if (preset.separator) {
            videoResolutionPopup_->insertSeparator(videoResolutionPopup_->count());
        }
    }
    for (LCBBoxCell* box : {widthComboBox_, heightComboBox_}) {
        box->clear();
        for (int value : ComboValues(presets_)) {
            box->addItem(QString::number(value));
        }
    }
}

// Shows the given size either as a preset or as a custom one. The titles are collected row by row
// from the popup itself, so the index found can be given straight back to it, with separators
// counted. The sides are rounded first: 1919.6 x 1080 looks for 1920 x 1080.
void NewProjWndController::selectResolution(double width, double height) {
    QStringList titles;
    for (int i = 0; i < videoResolutionPopup_->count(); ++i) {
        titles << videoResolutionPopup_->itemText(i);
    }
    const QSize size(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
    if (const std::optional<int> index = TitleIndexForSize(titles, size)) {
        videoResolutionPopup_->setCurrentIndex(*index);
    } else {
        // A size without a preset, say 1234 x 567 when no title has it, turns custom on. The popup
        // still needs some valid row behind it: 1920 x 1080, or the first row if that is absent
        // too.
        videoResolutionPopup_->setCurrentIndex(TitleIndexForSize(titles, QSize(1920, 1080)).value_or(0));
        customBtn_->setChecked(true);
        customResolutionSelectionDidChange();
        customCheckButtonClicked();
    }
    // Filled in both cases, so that ticking the custom box after a preset was found starts from
    // that size.
    widthComboBox_->setCurrentText(QString::number(width, 'f', 0));
    heightComboBox_->setCurrentText(QString::number(height, 'f', 0));
}

bool NewProjWndController::isCustom() const {
    return customBtn_->isChecked();
}

// Only one way of choosing a size is live at a time: the two boxes with the custom tick, the popup
// without it. Just colours and enabled states change here; both sides keep their values, so
// switching back restores the earlier choice.
void NewProjWndController::customCheckButtonClicked() {
    const bool on = isCustom();
    const QColor fields = on ? kActive : kInactive;
    for (QLabel* label : {widthNameLabel_, heightNameLabel_, resolutionLabel_}) {
        NewProjWndControllerSetTextColour(label, QPalette::WindowText, fields);
    }
    for (LCBBoxCell* box : {widthComboBox_, heightComboBox_}) {
        NewProjWndControllerSetTextColour(box, QPalette::Text, fields);
        box->setEnabled(on);
    }
    videoResolutionPopup_->setTitleColor(on ? kInactive : kActive);
    videoResolutionPopup_->setEnabled(!on);
}

// The size a new project gets and the one stored on closing. Custom fields are joined into one
// text first, "1280" and "720" into "1280 x 720", so both ways go through ParseResolution. The
// result is not checked here; onNewProject does that with AcceptableSize.
QSize NewProjWndController::chosenSize() const {
    if (isCustom()) {
        return ParseResolution(QStringLiteral("%1 x %2")
                                   .arg(LeadingInteger(widthComboBox_->currentText()))
                                   .arg(LeadingInteger(heightComboBox_->currentText())));
    }
    return ParseResolution(videoResolutionPopup_->currentText());
}

void NewProjWndController::customResolutionSelectionDidChange() {
    // Reads the two boxes and not chosenSize, so the label describes the custom size even while a
    // preset is in force and the label is greyed.
    const QSize size = ParseResolution(QStringLiteral("%1 x %2")
                                           .arg(LeadingInteger(widthComboBox_->currentText()))
                                           .arg(LeadingInteger(heightComboBox_->currentText())));
    resolutionLabel_->setText(ResolutionDescription(size, presets_));
}

void NewProjWndController::onComboEdited(LCBBoxCell* box) {
    // Text such as "1280px" is reduced to its leading integer, 1280, and passed through ClampSide
    // before it is written back. The description is refreshed afterwards, so it speaks of the
    // corrected number.
    box->setCurrentText(QString::number(ClampSide(LeadingInteger(box->currentText()))));
    customResolutionSelectionDidChange();
}

void NewProjWndController::checkOutputNameField() {
    const QDir folder(locationField_->text());
    // Hidden entries are listed as well, because they occupy names in the folder too. A folder
    // that cannot be read gives an empty list.
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    nameField_->setText(ProposeProjectName(names, today_()));
    // Enabled explicitly, since setText sends textChanged only when the text differs: with the
    // same proposal as before, onNameChanged would not run.
    projectNewButton_->setEnabled(true);
}

void NewProjWndController::onNameChanged() {
    projectNewButton_->setEnabled(!nameField_->text().trimmed().isEmpty());
}

void NewProjWndController::onBrowseLocation() {
    const QString folder = CurrentProjectFilePanels().chooseFolder(this, locationField_->text());
    // An empty answer means that no folder was chosen; field, setting and name then stay
    // untouched.
    if (folder.isEmpty()) {
        return;
    }
    locationField_->setText(folder);
    if (AppConfWrapper* settings = app_->appSetting()) {
        settings->setConfigureValue(folder, QString::fromLatin1(kSavePathKey));
    }
    // The proposal depends on what the folder holds, so it is made anew for the new folder and
    // takes the place of a name already typed.
    checkOutputNameField();
}

// Unlike runModalAlert, this shows the message as a sheet and ignores the answer. The alert is
// made on the heap because the sheet may outlive this call.
void NewProjWndController::showSheetAlert(const QString& message, const QString& informative) {
    auto* alert = new CNAlert;
    alert->setObjectName(QStringLiteral("newProjectSheetAlert"));
    alert->setMessageText(message);
    alert->setInformativeText(informative);
    alert->beginSheetModalForWindow(this, [](int) {});
}

int NewProjWndController::runModalAlert(CNAlert& alert) {
    // The alert's content is built before the runner shows it. The result is the code of the
    // button pressed, which the callers compare with 1001 and 1002.
    alert.setupContentIfNeeded();
    alert.setWindowModality(Qt::ApplicationModal);
    return CurrentModalRunner().runModal(alert);
}

// Checks the name, then the place, then the size; the first one that fails shows a sheet and
// leaves the window open with the entries as they are. Nothing is made before all three have
// passed.
void NewProjWndController::onNewProject() {
    const QString name = nameField_->text();
    // Return in the name field calls this method directly, past the disabled button, so the empty
    // name has to be caught here as well.
    if (name.trimmed().isEmpty()) {
        return;
    }
    const QString folder = locationField_->text();
    std::optional<QString> problem = ProjectNameProblem(name);
    // This second check concerns the resulting path and not the spelling: a name like "../other"
    // would lead out of the chosen folder. It runs only if the name itself raised no problem, so
    // the more specific message wins.
    if (!problem && !ProjectPathInsideFolder(folder, name)) {
        problem = LocalizedString(QStringLiteral("The project must be saved inside the chosen folder."));
    }
    if (problem) {
        showSheetAlert(LocalizedString(QStringLiteral("Invalid project name!")), *problem);
        return;
    }
    resolution_ = chosenSize();
    if (!AcceptableSize(resolution_)) {
        showSheetAlert(LocalizedString(QStringLiteral("Incompatible screen resolution!")),
                       LocalizedString(QStringLiteral("Please type the correct resolution like '1920x1080' and try again.")));
        return;
    }
    // The size travels as text in braces and the rate as a number: 1920 x 1080 at "30 fps" gives
    // "{1920, 1080}" and 30.
    const QVariantMap settings{
        {QStringLiteral("name"), name},
        {QStringLiteral("path"), folder},
        {QStringLiteral("resolution"), QStringLiteral("{%1, %2}").arg(resolution_.width()).arg(resolution_.height())},
        {QStringLiteral("framerate"), LeadingInteger(videoFPSPopup_->currentText())},
    };
    if (creator_(settings)) {
        closeWith(1);
        return;
    }
    // The engine's first write failed: the folder cannot be made (or written), and the system's
    // reason says why. A refusal that asked its own question leaves no error.
    const std::error_code error = app_->saveError();
    // A cancelled operation is no failure to report, so the window simply stays open, as it does
    // when there is no error at all.
    if (error && error != std::errc::operation_canceled) {
        // The message names the full target, for example "Trip" in /home/me/Videos as
        // /home/me/Videos/Trip.mfw, so the person sees which place was refused.
        const QString target = QDir(folder).filePath(name + QStringLiteral(".mfw"));
        showSheetAlert(LocalizedString(QStringLiteral("The project folder cannot be made.")),
                       QStringLiteral("%1\n%2").arg(target, QString::fromStdString(error.message())));
    }
}

void NewProjWndController::onOpenProject() {
    const QString path = CurrentProjectFilePanels().chooseProject(this);
    if (path.isEmpty()) {
        return;
    }
    // Ends as "opening" only when the wrapper took the project; otherwise the window stays.
    if (app_->openProject(path)) {
        closeWith(2);
    }
}

void NewProjWndController::cancel() {
    if (windowShouldClose()) {
        closeWith(0);
    }
}

void NewProjWndController::reject() {
    // QDialog calls reject for Escape; sending it through cancel makes that key ask the same
    // question as the close button does.
    cancel();
}

void NewProjWndController::closeEvent(QCloseEvent* event) {
    // closeWith has already decided, so the event passes. Asking again here would put the question
    // a second time.
    if (closing_) {
        event->accept();
        return;
    }
    // The event is refused first and the decision left to cancel, which ends the dialog through
    // closeWith if the person agrees. Accepting it here would close the window without storing the
    // size or setting a result.
    event->ignore();
    cancel();
}

void NewProjWndController::onAppWillOpenExistProject() {
    closeWith(2);
}

bool NewProjWndController::windowShouldClose() {
    // With a project open the application has something to go back to, so the window closes
    // without a question. Otherwise closing it means quitting, and the person has to confirm.
    if (app_->hasProject()) {
        return true;
    }
    CNAlert alert(this);
    alert.setObjectName(QStringLiteral("quitQuestion"));
    alert.setMessageText(LocalizedString(QStringLiteral(
        "The app will be closed due to no project opened. Are you sure you want to quit the application?")));
    alert.addButtonWithTitle(LocalizedString(QStringLiteral("AlertQuit_Stay")));
    alert.addButtonWithTitle(LocalizedString(QStringLiteral("AlertQuit_Exit")));
    // 1001 is the second button added, the one that quits. Changing the order of the buttons
    // changes what this comparison means.
    return runModalAlert(alert) == 1001;
}

bool NewProjWndController::validateMenuItem(const QAction* item) const {
    // Refuses only the menu item with this object name while the window is up; other items, and
    // null, are allowed.
    return item == nullptr || item->objectName() != QStringLiteral("MyTerminate:");
}

void NewProjWndController::closeWith(int result) {
    // Several ways can lead here for one close, such as the notification arriving while
    // openProject still runs and the call after it. The first result counts and the later calls do
    // nothing.
    if (closing_) {
        return;
    }
    // Set before done, so that a close event arising from it is accepted and a nested closeWith
    // returns at once.
    closing_ = true;
    newProj_ = result;
    windowWillClose();
    done(result);
}

void NewProjWndController::windowWillClose() {
    // Read while the controls still hold the choice. This runs for each result, so the size is
    // remembered after a cancel too and greets the person next time.
    resolution_ = chosenSize();
    if (AppConfWrapper* settings = app_->appSetting()) {
        settings->setConfigureValue(static_cast<double>(resolution_.width()), QString::fromLatin1(kCanvasWidthKey));
        settings->setConfigureValue(static_cast<double>(resolution_.height()), QString::fromLatin1(kCanvasHeightKey));
    }
    // From here on the grid and the notification centre no longer call this window, although the
    // object itself may live on.
    recentlyProjectCollectionView_->setCollectionDelegate(nullptr);
    QObject::disconnect(openObservation_);
}

// ---- recent projects ----

std::vector<std::shared_ptr<RCTProject>> NewProjWndController::processDatasource() const {
    std::vector<std::shared_ptr<RCTProject>> projects = app_->recentProjs();
    // Newest first. The sort is stable, so projects with equal dates keep the order in which the
    // application lists them and tiles do not change places between reloads.
    std::stable_sort(projects.begin(), projects.end(),
                     [](const std::shared_ptr<RCTProject>& a, const std::shared_ptr<RCTProject>& b) {
                         return a->modifyDate() > b->modifyDate();
                     });
    return projects;
}

void NewProjWndController::updateCountLabel() {
    recentProjectCountLabel_->setText(QStringLiteral("(%1)").arg(projectDatasource_.size()));
}

// Besides counting, this switches the placeholder, so a reload after the last project was removed
// brings up the "No recent projects" text without a further call.
int NewProjWndController::numberOfItemsInSection(MouseTrackingCollectionView*, int) {
    const int count = static_cast<int>(projectDatasource_.size());
    if (count > 0) {
        emptyPlaceHolderView_->hide();
    } else {
        emptyPlaceHolderView_->show();  // placed by the viewport's layout
    }
    return count;
}

std::unique_ptr<MouseTrackingCollectionViewItem> NewProjWndController::itemForIndexPath(MouseTrackingCollectionView*,
                                                                                        CVIndexPath path) {
    // The cast turns a negative item into a very large number, so the one comparison below rejects
    // both ends of the range. Row i of the grid is entry i of projectDatasource_.
    const auto index = static_cast<size_t>(path.item);
    if (index >= projectDatasource_.size()) {
        return nullptr;
    }
    return std::make_unique<VEProjectItem>(projectDatasource_[index], this);
}

std::optional<QSizeF> NewProjWndController::itemSizeForSection(MouseTrackingCollectionView*, int) {
    return QSizeF(VEProjectItem::kWidth, VEProjectItem::kHeight);
}

std::optional<QMarginsF> NewProjWndController::insetForSection(MouseTrackingCollectionView*, int) {
    return QMarginsF(10, 10, 10, 10);
}

void NewProjWndController::doubleClickedItem(MouseTrackingCollectionView*, MouseTrackingCollectionViewItem* item) {
    if (auto* tile = qobject_cast<VEProjectItem*>(item)) {
        openItem(tile);
    }
}

void NewProjWndController::openItem(VEProjectItem* item) {
    // An own shared pointer, as the reload below may destroy the tile and the new list may drop
    // the project while this method still runs.
    const std::shared_ptr<RCTProject> project = item->representedObject();
    if (!project) {
        return;
    }
    if (!QFileInfo(project->projectFilePath()).isFile()) {
        // Moved or deleted since the list was read: the person hears it and the tile goes.
        DNRoughLog("recent project gone: %s", project->projectFilePath().toUtf8().constData());
        CNAlert alert(this);
        alert.setObjectName(QStringLiteral("recentProjectGone"));
        alert.setMessageText(LocalizedString(QStringLiteral("The project \"%1\" is no longer there.")).arg(project->name()));
        alert.setInformativeText(LocalizedString(QStringLiteral("It was moved or deleted: %1. It is taken off the list."))
                                     .arg(project->path()));
        alert.addButtonWithTitle(LocalizedString(QStringLiteral("OK")));
        runModalAlert(alert);
        app_->deleteRCTProject(*project);
        // The list is read anew before the reload, because the grid fetches its count and tiles
        // from projectDatasource_; the other way round it would show the removed project again.
        projectDatasource_ = processDatasource();
        recentlyProjectCollectionView_->reloadData();
        updateCountLabel();
        return;
    }
    if (app_->openProject(project->projectFilePath())) {
        closeWith(2);
    }
}

void NewProjWndController::removeItem(VEProjectItem* item) {
    removeProject(item->representedObject());
}

void NewProjWndController::removeProject(const std::shared_ptr<RCTProject>& project) {
    if (!project) {
        return;
    }
    // Checked before any question is asked, so that neither the files nor the list entry of a
    // project in use is touched.
    if (!app_->canDeleteProject(*project)) {
        CNAlert alert(this);
        alert.setObjectName(QStringLiteral("projectInUse"));
        alert.setMessageText(LocalizedString(QStringLiteral("The project can't be deleted because it's in use.")));
        runModalAlert(alert);
        return;
    }
    // Names what the trash would take, given the project's folder, its file and the home folder.
    // Without a target the text of the question says so, and "Move to Trash" then does the same as
    // "Remove from Recently".
    const std::optional<QString> target =
        TrashTargetFor(project->path(), project->projectFilePath(), QDir::homePath());
    CNAlert alert(this);
    alert.setObjectName(QStringLiteral("removeProjectQuestion"));
    alert.setMessageText(LocalizedString(QStringLiteral("Are you sure you want to delete the project?")));
    alert.setInformativeText(target ? LocalizedString(QStringLiteral("Move to Trash takes \"%1\".")).arg(*target)
                                    : LocalizedString(QStringLiteral("Move to Trash only takes the project off the list.")));
    // The order fixes the answers used below: 1001 is "Remove from Recently" and 1002 is "Move to
    // Trash".
    alert.addButtonWithTitle(LocalizedString(QStringLiteral("Cancel")));
    alert.addButtonWithTitle(LocalizedString(QStringLiteral("Remove from Recently")));
    alert.addButtonWithTitle(LocalizedString(QStringLiteral("Move to Trash")));
    const int answer = runModalAlert(alert);
    // Written as a list of the two accepted answers, so that Cancel and whatever else the alert
    // may return leave the project alone.
    if (answer != 1001 && answer != 1002) {
        return;
    }
    // The files go first: a project that could not be moved to the trash stays on the list.
    if (answer == 1002 && target && !QFile::moveToTrash(*target)) {
        DNRoughLog("not moved to the trash: %s", target->toUtf8().constData());
        CNAlert failed(this);
        failed.setObjectName(QStringLiteral("trashFailedAlert"));
        failed.setMessageText(LocalizedString(QStringLiteral("The project could not be moved to the Trash.")));
        failed.setInformativeText(*target);
        failed.addButtonWithTitle(LocalizedString(QStringLiteral("OK")));
        runModalAlert(failed);
        return;
    }
    // Reached for 1001, and for 1002 once the files are in the trash or when there was no target.
    // The entry must go before processDatasource reads the list again.
    app_->deleteRCTProject(*project);
    projectDatasource_ = processDatasource();
    recentlyProjectCollectionView_->reloadData();
    loadAllImage();
    updateCountLabel();
}

QImage NewProjWndController::pictureFor(const RCTProject& project) const {
    // Looks in the cache and does not read the file, so painting a tile does not wait for the
    // disk. Until the picture has arrived, or if it could not be read, the tile shows the stand-by
    // icon.
    const QString& path = project.thumbnailFilePath();
    if (!path.isEmpty() && ProjectThumbnailCache::instance().contains(path)) {
        return ProjectThumbnailCache::instance().image(path);
    }
    return ProjectIcon();
}

// Starts one background read for each listed project whose picture is not cached yet and returns
// at once. An unreadable picture is not stored, so a later call tries it again.
void NewProjWndController::loadAllImage() {
    ProjectThumbnailCache* cache = &ProjectThumbnailCache::instance();
    for (const std::shared_ptr<RCTProject>& project : projectDatasource_) {
        const QString path = project->thumbnailFilePath();
        if (path.isEmpty() || cache->contains(path)) {
            continue;  // a cached picture is shown as the tile is painted
        }
        ++pendingThumbnails_;
        // The task captures the cache and the path but not this window, which may be closed and
        // deleted before the read ends. The cache lives for the whole run, so its pointer stays
        // valid.
        QThreadPool::globalInstance()->start([cache, path] {
            const QImage image = ProjectThumbnailCache::ReadThumbnail(path);
            // The cache is read and written on the GUI thread only.
            QMetaObject::invokeMethod(
                cache,
                [cache, path, image] {
                    // A failed read stores nothing but still sends the signal below, so that
                    // pendingThumbnails_ goes down for it as well.
                    if (!image.isNull()) {
                        cache->store(path, image);
                    }
                    Q_EMIT cache->thumbnailArrived(path);
                },
                Qt::QueuedConnection);
        });
    }
}

void NewProjWndController::onThumbnailArrived(const QString& path) {
    // The cache is shared, so a signal can belong to a read that another window started; the floor
    // at zero keeps the count from going negative then.
    pendingThumbnails_ = std::max(0, pendingThumbnails_ - 1);
    // The tile of the project with this picture now (its row may have moved), when it is in view.
    for (size_t i = 0; i < projectDatasource_.size(); ++i) {
        // Found by path and not by an index remembered when the read began, and the loop does not
        // stop at the first match, as two projects may name the same picture. Only the tile's
        // rectangle is repainted, which makes it ask pictureFor again.
        if (projectDatasource_[i]->thumbnailFilePath() == path) {
            const QRect rect = recentlyProjectCollectionView_->viewportRectForItem({0, static_cast<int>(i)});
            recentlyProjectCollectionView_->viewport()->update(rect);
        }
    }
}
