/*
 * Switches the motion editor between its strip and a table of key-frame rows, and keeps the table,
 * the detail row and the bottom bar in step with the delegate's tags. Selection runs both ways: a
 * choice made in the table reaches the delegate through tableSelectionDidChange, and the
 * delegate's choice comes back through reloadTable or updateBottomBarControls. The flag reloading_
 * keeps the second path from setting off the first. The cells' own signals are passed on to the
 * delegate by connectCell, for the list's cells and the detail cell alike. The list is empty until
 * reloadTable first runs.
 */
#include "subeditors/motion/MotionListModeBar.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFrame>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/ColorBGButtons.h"
#include "controls/LSegmentControl.h"
#include "subeditors/motion/AlternatingTableView.h"
#include "subeditors/motion/KeyFrameTableCell.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

// The list's rows: one per tag as of the last reload, one column; what a row shows is its cell
// widget. The count is a snapshot: tags appended between reloads (a preset's preview flags) never
// reach a list that was not told.
class KeyFrameListModel : public QAbstractTableModel {
public:
    explicit KeyFrameListModel(QObject* parent) : QAbstractTableModel(parent) {}
    // A valid parent means the view is asking for children of a cell; a table has none, so both
    // counts are 0 there.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void reload(int rows) {
        // The reset, even to the same count, makes the view drop its selection and its index
        // widgets, so the caller has to put both back.
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }

private:
    int rows_ = 0;
};

namespace {

// The bar's fixed places before localisation moves the buttons (points, y down).
constexpr int kBarWidth = 1400;
constexpr int kBarHeight = 44;
constexpr int kButtonY = 10;
constexpr int kButtonHeight = 24;
constexpr int kModeButtonWidth = 96;
constexpr int kOpRightLineX = 760;
constexpr int kUndoX = 1010;
constexpr int kDetailHeight = 38;

// The width of 60 is provisional: localizationDetailUpdate fits it to the title later.
QPushButton* MakeButton(const char* title, const char* name, QWidget* parent, int x) {
    auto* button = new QPushButton(QString::fromLatin1(title), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, kButtonY, 60, kButtonHeight);
    return button;
}

QFrame* MakeLine(const char* name, QWidget* parent, int x) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::VLine);
    line->setGeometry(x, kButtonY, 1, kButtonHeight);
    return line;
}

// The size hint follows the title and font, so this has to run after the title is translated; the
// height stays as placed.
void FitWidth(QWidget* widget) {
    widget->resize(widget->sizeHint().width(), widget->height());
}

void MoveX(QWidget* widget, double x) {
    widget->move(static_cast<int>(std::lround(x)), widget->y());
}

}  // namespace

// The play group is chained from right to left, ending at the right line. With the line at 760 and
// widths of 40, 40, 60 and 60 for forwar, backward, stop and playback, their x values are 712,
// 672, 612 and 552.
MotionBottomBarLayout MotionBottomBarLayout::For(const Input& in) {
    MotionBottomBarLayout out;
    out.forwarX = in.opRightLineX - 8.0 - in.forwarWidth;
    out.backwardX = out.forwarX - in.backwardWidth;
    out.stopX = out.backwardX - in.stopWidth;
    out.playbackX = out.stopX - in.playbackWidth;
    out.opLeftLineX = out.playbackX - 9.0;
    out.removeX = out.playbackX - 17.0 - in.removeWidth;
    out.addX = out.removeX - in.addWidth;
    out.prevTagX = in.opRightLineX + in.opRightLineWidth + 8.0;
    out.nextTagX = out.prevTagX + in.prevTagWidth;
    // This group runs from left to right from the undo button, which stays put: undo at 1010 and
    // 60 wide puts redo at 1075.
    out.redoX = in.undoX + in.undoWidth + 5.0;
    out.dividerNearRedoX = out.redoX + in.redoWidth + 8.0;
    out.resetX = out.dividerNearRedoX + in.dividerNearRedoWidth + 8.0;
    return out;
}

// For a height of 600 the limits are 300 and 400, so a proposed 450 becomes 400. The height must
// not be negative, since the limits would then cross and std::clamp needs them in order.
double MotionSplitLimits::Constrain(double proposed, double splitHeight) {
    return std::clamp(proposed, MinCoordinate(splitHeight), MaxCoordinate(splitHeight));
}

// The host is the QObject parent and deletes the bar unless something else does so earlier. The
// delegate is held by reference and must outlive every call made through the bar; the constructor
// itself does not call it.
MotionListModeBar::MotionListModeBar(MotionListModeDelegate& delegate, QWidget* host)
    : QObject(host), delegate_(delegate), host_(host) {
    tabView_ = new QStackedWidget(host);
    tabView_->setObjectName(QStringLiteral("tabView"));
    timelinePage_ = new QWidget(tabView_);
    timelinePage_->setObjectName(QStringLiteral("timelinePage"));
    auto* timelineLayout = new QVBoxLayout(timelinePage_);
    timelineLayout->setContentsMargins(0, 0, 0, 0);
    timelineLayout->setSpacing(0);
    // Pages are added in the order of the Mode values, because mode() returns the stack's index
    // unchanged.
    tabView_->addWidget(timelinePage_);
    keyframeTable_ = new AlternatingTableView(tabView_);
    keyframeTable_->setObjectName(QStringLiteral("keyframeTable"));
    tabView_->addWidget(keyframeTable_);
    tabView_->setCurrentIndex(kTimelineMode);

    bottomViewContainer_ = new QFrame(host);
    bottomViewContainer_->setObjectName(QStringLiteral("bottomViewContainer"));
    bottomViewContainer_->setFixedHeight(kDetailHeight);
    bottomViewContainer_->setAutoFillBackground(true);
    // Stays hidden until updateBottomBarControls finds a selected tag in the timeline mode.
    bottomViewContainer_->hide();

    // Needs bottomViewContainer_ to exist, since it sets that widget's palette too, and makes the
    // mode buttons used below.
    buildBottomBar();
    setupTableView();
    setupDetailRow();
    // Hovering turns the title white; leaving restores the colour that
    // updateFakeSegmentControlImages gives the button's state. Both reuse the current text, so a
    // translated title survives.
    for (GradienBGMouseOverButton* button : {tlModeButton_, listModeButton_}) {
        button->enteredBlock = [](MouseOverButton* b) {
            b->setupTitle(b->text(), NSColorFromHex(QStringLiteral("0xFFFFFF")));
        };
        button->exitedBlock = [](MouseOverButton* b) {
            b->setupTitle(b->text(), NSColorFromHex(b->isChecked() ? QStringLiteral("0xFFFFFF")
                                                                   : QStringLiteral("0x808080")));
        };
    }
    // Set directly, not through the click handler, which returns early when the timeline page is
    // already shown.
    updateFakeSegmentControlImages(tlModeButton_, true);
    updateFakeSegmentControlImages(listModeButton_, false);
    // Titles and tooltips of every button of the bar, the mode buttons' among them.
    LocalizeControlsInView(bottomBar_, true);
    // Runs after the translation above, because the widths come from the final titles.
    localizationDetailUpdate();
}

// Deletes no widget itself: they all sit under the host and go with it. Only the model is a child
// of the bar.
MotionListModeBar::~MotionListModeBar() = default;

// ---------------------------------------------------------------------------------------------
// Set-up

void MotionListModeBar::setupTableView() {
    model_ = new KeyFrameListModel(this);
    keyframeTable_->setModel(model_);
    keyframeTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // tableSelectionDidChange reads just the first selected row, which relies on there being one
    // at most.
    keyframeTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    keyframeTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    keyframeTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    keyframeTable_->setStripeRowHeight(kRowHeight);
    QPalette p = keyframeTable_->palette();
    p.setColor(QPalette::Highlight, NSColorFromHex(QStringLiteral("0x33413a")));
    keyframeTable_->setPalette(p);
    // setModel gives the view a new selection model, so this connection has to follow it; another
    // setModel call would leave it on the old one.
    connect(keyframeTable_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableSelectionDidChange(); });
    // Mouse presses on a table arrive at its viewport, so the filter goes there and not on the
    // table.
    tableViewport_ = keyframeTable_->viewport();
    tableViewport_->installEventFilter(this);
}

void MotionListModeBar::setupDetailRow() {
    detailCell_ = new KeyFrameTableCell(bottomViewContainer_);
    detailCell_->setObjectName(QStringLiteral("detailCell"));
    placeDetailCell();
    // The row spans the container as the editor's layout resizes it.
    bottomViewContainer_->installEventFilter(this);
    // The detail cell is connected once and kept, whereas the list's cells are made and connected
    // anew on each reload.
    connectCell(detailCell_);
}

// Centres the cell vertically: one 30 high in a container of 38 sits at y 4. In a container
// narrower than the cell's minimum width the cell keeps that minimum and its right end is cut off.
void MotionListModeBar::placeDetailCell() {
    if (detailCell_ != nullptr) {
        detailCell_->setGeometry(0, (bottomViewContainer_->height() - KeyFrameTableCell::kRowHeight) / 2,
                                 std::max(bottomViewContainer_->width(), detailCell_->minimumWidth()),
                                 KeyFrameTableCell::kRowHeight);
    }
}

void MotionListModeBar::buildBottomBar() {
    bottomBar_ = new QWidget(host_);
    bottomBar_->setObjectName(QStringLiteral("bottomBar"));
    bottomBar_->setMinimumSize(kBarWidth, kBarHeight);
    bottomBar_->resize(kBarWidth, kBarHeight);
    bottomBar_->setAutoFillBackground(true);
    QPalette dark = bottomBar_->palette();
    dark.setColor(QPalette::Window, NSColorFromHex(QStringLiteral("0x232323")));
    bottomBar_->setPalette(dark);
    // The bar already took its own copy of the palette, so recolouring this one affects just the
    // detail container.
    dark.setColor(QPalette::Window, NSColorFromHex(QStringLiteral("0x282828")));
    bottomViewContainer_->setPalette(dark);

    tlModeButton_ = new GradienBGMouseOverButton(bottomBar_);
    tlModeButton_->setObjectName(QStringLiteral("fakeSegmentControlTLModeButton"));
    tlModeButton_->setText(QStringLiteral("Timeline"));
    tlModeButton_->setToolTip(QStringLiteral("Timeline Mode"));
    tlModeButton_->setGeometry(12, kButtonY, kModeButtonWidth, kButtonHeight);
    listModeButton_ = new GradienBGMouseOverButton(bottomBar_);
    listModeButton_->setObjectName(QStringLiteral("fakeSegmentControlListModeButton"));
    listModeButton_->setText(QStringLiteral("List"));
    listModeButton_->setToolTip(QStringLiteral("List Mode"));
    // Starts where the timeline button ends, at 12 + 96 = 108, so the two look joined.
    listModeButton_->setGeometry(12 + kModeButtonWidth, kButtonY, kModeButtonWidth, kButtonHeight);
    for (GradienBGMouseOverButton* button : {tlModeButton_, listModeButton_}) {
        // No button group links the two, so a click toggles one alone; the click handler then sets
        // both states to match the mode.
        button->setCheckable(true);
        button->setEnableGradient(true);
        button->setGradientAngle(90);
        // Uses clicked and not toggled: setChecked emits toggled, so the handler's own state
        // changes would call it again.
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { onFakeSegmentControlSelectionChanged(button); });
    }

    // The x values from here on are provisional except those of opRightLineView and undoBtn, the
    // two anchors from which localizationDetailUpdate places the rest.
    addPointBtn_ = MakeButton("Add", "addPointBtn", bottomBar_, 380);
    removePointBtn_ = MakeButton("Remove", "removePointBtn", bottomBar_, 440);
    opLeftLineView_ = MakeLine("opLeftLineView", bottomBar_, 520);
    playbackButton_ = MakeButton("Play", "playbackButton", bottomBar_, 530);
    stopButton_ = MakeButton("Stop", "stopButton", bottomBar_, 590);
    backwardButton_ = MakeButton("<", "backwardButton", bottomBar_, 650);
    forwarButton_ = MakeButton(">", "forwarButton", bottomBar_, 700);
    opRightLineView_ = MakeLine("opRightLineView", bottomBar_, kOpRightLineX);
    prevTagBtn_ = MakeButton("Previous", "prevTagBtn", bottomBar_, 770);
    nextTagBtn_ = MakeButton("Next", "nextTagBtn", bottomBar_, 840);
    undoBtn_ = MakeButton("Undo", "undoBtn", bottomBar_, kUndoX);
    redoBtn_ = MakeButton("Redo", "redoBtn", bottomBar_, 1070);
    dividerNearRedo_ = MakeLine("dividerNearRedo", bottomBar_, 1140);
    resetBtn_ = MakeButton("Reset", "resetBtn", bottomBar_, 1150);
    playbackButton_->setCheckable(true);
    // Nothing in this class enables it again; that is left to users of removePointBtn().
    removePointBtn_->setEnabled(false);
}

// Replaces the earlier set. The controls' enabled state is not touched here, but at the next mode
// switch. Guarded pointers turn null when a control is deleted, so the bar need not be told.
void MotionListModeBar::setZoomControls(const QList<QWidget*>& controls) {
    zoomControls_.clear();
    for (QWidget* control : controls) {
        zoomControls_.push_back(control);
    }
}

// ---------------------------------------------------------------------------------------------
// Modes

int MotionListModeBar::mode() const {
    // The stack's index is the one record of the mode, so no second variable can disagree with it.
    return tabView_->currentIndex();
}

// A real switch turns the page, tells the delegate or refills the list, then brings the zoom
// controls, buttons and detail row into line. Any sender but the two mode buttons is ignored.
void MotionListModeBar::onFakeSegmentControlSelectionChanged(QAbstractButton* sender) {
    if (sender == tlModeButton_) {
        if (mode() == kTimelineMode) {
            tlModeButton_->setChecked(true);  // a click toggled it: the shown mode stays on
            return;
        }
        // The page turns first, so mode() already answers timeline if the delegate asks during the
        // call.
        tabView_->setCurrentIndex(kTimelineMode);
        delegate_.requestTrackThumbnail();
    } else if (sender == listModeButton_) {
        if (mode() == kListMode) {
            listModeButton_->setChecked(true);
            return;
        }
        tabView_->setCurrentIndex(kListMode);
        // Tags may have changed since the last reload, so the rows are built afresh on each entry,
        // with the selected tag's row selected.
        reloadTable();
    } else {
        return;
    }
    // Read after the switch, so this is the new mode.
    const bool timeline = mode() == kTimelineMode;
    for (const QPointer<QWidget>& control : zoomControls_) {
        if (control != nullptr) {
            control->setEnabled(timeline);
        }
    }
    // Both buttons are set, which also overrides whatever the click's own toggle did.
    updateFakeSegmentControlImages(tlModeButton_, timeline);
    updateFakeSegmentControlImages(listModeButton_, !timeline);
    // The detail row belongs to the timeline mode; the list shows the selection as its row.
    updateBottomBarControls();
}

// Emits no clicked signal, so the click handler can call it without starting over. A button other
// than tlModeButton_ gets the list mode's images.
void MotionListModeBar::updateFakeSegmentControlImages(GradienBGMouseOverButton* button, bool state) {
    if (button == nullptr) {
        return;
    }
    button->setChecked(state);
    const QString base =
        button == tlModeButton_ ? QStringLiteral("VEMotionTimelineMode") : QStringLiteral("VEMotionListMode");
    const QString stateName = state ? QStringLiteral("On") : QStringLiteral("Off");
    button->setStartColor(NSColorFromHex(QStringLiteral("0x2C2C2C")));
    // When off, both ends of the gradient have the same colour, so the button looks flat.
    button->setEndColor(NSColorFromHex(state ? QStringLiteral("0x1e1d1d") : QStringLiteral("0x2C2C2C")));
    button->setupTitle(button->text(),
                       NSColorFromHex(state ? QStringLiteral("0xFFFFFF") : QStringLiteral("0x808080")));
    // The first On or Off is the state and the last part the pointer's: the list button when on
    // uses VEMotionListModeOnNor, VEMotionListModeOnOn under the mouse and VEMotionListModeOnDown
    // when pressed.
    button->setImage(NamedImage(base + stateName + QStringLiteral("Nor")));
    button->setMouseoverImage(NamedImage(base + stateName + QStringLiteral("On")));
    button->setAlternateImage(NamedImage(base + stateName + QStringLiteral("Down")));
    button->update();
}

// ---------------------------------------------------------------------------------------------
// List

int MotionListModeBar::numberOfRows() const {
    return model_->rowCount(QModelIndex());
}

// The bounds come from the model's snapshot, not the delegate's tags, so callers that also index
// the tags must check that size themselves. Null also when the row has no widget of this type yet.
KeyFrameTableRow* MotionListModeBar::rowAt(int row) const {
    if (row < 0 || row >= numberOfRows()) {
        return nullptr;
    }
    return qobject_cast<KeyFrameTableRow*>(keyframeTable_->indexWidget(model_->index(row, 0)));
}

KeyFrameTableCell* MotionListModeBar::cellAt(int row) const {
    KeyFrameTableRow* view = rowAt(row);
    return view != nullptr ? view->cell() : nullptr;
}

// Call once per cell, since a second call would deliver each signal twice. With the bar as
// context, a connection ends when either the cell or the bar is destroyed.
void MotionListModeBar::connectCell(KeyFrameTableCell* cell) {
    connect(cell, &KeyFrameTableCell::subChangePerformed, this,
            [this](unsigned event) { delegate_.keyFrameChangePerformed(event); });
    connect(cell, &KeyFrameTableCell::keyFrameNodeDeleted, this,
            [this](const std::shared_ptr<CameraPosTag>& tag) { delegate_.keyFrameNodeDeleted(tag); });
    connect(cell, &KeyFrameTableCell::timeDurationFieldSelectionDidChange, this,
            [this](KeyFrameTableCell* c) { delegate_.keyFrameTimeDurationFieldSelectionDidChange(c); });
}

// The tag goes in last, so the cell already has its manager, range and rate when it takes the tag.
// Also used by reloadRow to refresh a cell in place.
void MotionListModeBar::configureCell(KeyFrameTableCell* cell, const std::shared_ptr<CameraPosTag>& tag) {
    cell->setPropertyMgr(delegate_.keyFramePropertyMgr());
    cell->setClipValidRange(delegate_.keyFrameClipValidRange());
    cell->setPresentFPS(delegate_.rulerFramerate());
    cell->setObjectValue(tag);
}

void MotionListModeBar::reloadTable() {
    // Silences tableSelectionDidChange while the rows are replaced; otherwise the selectRow below
    // would be reported to the delegate as a user's choice.
    reloading_ = true;
    // The old rows may be running a slot that led here (a row deleted its key frame): the view
    // releases them later, not now.
    const CameraTagList& tags = delegate_.cameraTags();
    model_->reload(static_cast<int>(tags.size()));
    // The list is the delegate's own, held by reference, so nothing in this loop may cause the
    // delegate to rebuild it.
    for (int row = 0; row < tags.size(); ++row) {
        auto* view = new KeyFrameTableRow();
        auto* cell = new KeyFrameTableCell();
        view->setCell(cell);
        configureCell(cell, tags[row]);
        connectCell(cell);
        // The signal carries the row widget, and selectRowOf looks up its number at the time of
        // the press.
        connect(view, &KeyFrameTableRow::pressed, this, [this](KeyFrameTableRow* r) { selectRowOf(r); });
        // The view takes ownership of the row widget here, which was made without a parent.
        keyframeTable_->setIndexWidget(model_->index(row, 0), view);
        keyframeTable_->setRowHeight(row, kRowHeight);
    }
    // The selected tag keeps its row selected.
    const std::shared_ptr<CameraPosTag> selected = delegate_.curSelectedTag();
    // The search compares pointers: a new tag object with the same values as the selected one is
    // not found, and then no row is selected.
    const qsizetype index = selected != nullptr ? tags.indexOf(selected) : -1;
    if (index >= 0) {
        keyframeTable_->selectRow(static_cast<int>(index));
    }
    // Cleared before the sync below, which makes up for the one skipped while the flag was set.
    reloading_ = false;
    syncRowSelection();
}

// Rows and tags can differ in number between reloads: with 3 rows shown and 2 tags left, row 2 has
// a cell but no tag and is skipped. A negative row gives no cell.
void MotionListModeBar::reloadRow(int row) {
    const CameraTagList& tags = delegate_.cameraTags();
    KeyFrameTableCell* cell = cellAt(row);
    if (cell != nullptr && row < tags.size()) {
        configureCell(cell, tags[row]);
    }
}

// The row widgets hold a selected state of their own, so the table's selection has to be copied to
// each of them after a change.
void MotionListModeBar::syncRowSelection() {
    QItemSelectionModel* selection = keyframeTable_->selectionModel();
    for (int row = 0; row < numberOfRows(); ++row) {
        if (KeyFrameTableRow* view = rowAt(row)) {
            view->setSelected(selection->isRowSelected(row, QModelIndex()));
        }
    }
}

// Passes the user's choice to the delegate, but only in the list mode and outside the bar's own
// selection changes. The row widgets are updated in either mode.
void MotionListModeBar::tableSelectionDidChange() {
    if (reloading_) {
        return;
    }
    syncRowSelection();
    if (mode() != kListMode) {
        return;  // reloading the hidden list never changes the editor's selection
    }
    const QModelIndexList rows = keyframeTable_->selectionModel()->selectedRows();
    const CameraTagList& tags = delegate_.cameraTags();
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    // A row past the end of the tags counts as no selection, because the table may be older than
    // the tag list.
    delegate_.selectCameraTag(row >= 0 && row < tags.size() ? tags[row] : nullptr);
}

// Finds the row by widget identity. A widget from before a reload, still waiting for deletion,
// matches no row and its press is ignored.
void MotionListModeBar::selectRowOf(KeyFrameTableRow* view) {
    for (int row = 0; row < numberOfRows(); ++row) {
        if (rowAt(row) == view) {
            if (!keyframeTable_->selectionModel()->isRowSelected(row, QModelIndex())) {
                keyframeTable_->selectRow(row);
            }
            return;
        }
    }
}

bool MotionListModeBar::eventFilter(QObject* watched, QEvent* event) {
    // The type first, then the watched object by identity: while the host tears its children down
    // the table may already be gone when its viewport's last events arrive.
    if (event->type() == QEvent::Resize && watched == bottomViewContainer_) {
        // Falls through without returning, so the container still handles its own resize.
        placeDetailCell();
    }
    if (event->type() == QEvent::MouseButtonPress && watched == tableViewport_) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The event's position is in viewport coordinates, which is what indexAt expects. Clearing
        // the selection sends a null tag to the delegate through tableSelectionDidChange.
        if (!keyframeTable_->indexAt(mouse->position().toPoint()).isValid()) {
            keyframeTable_->clearSelection();  // a click below the rows: no key frame chosen
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Shows the delegate's selection where the mode calls for it and never calls selectCameraTag, so
// the editor can call this after changing its selection.
void MotionListModeBar::updateBottomBarControls() {
    const std::shared_ptr<CameraPosTag> tag = delegate_.curSelectedTag();
    if (tag == nullptr) {
        bottomViewContainer_->hide();
        return;
    }
    if (mode() == kListMode) {
        const qsizetype index = delegate_.cameraTags().indexOf(tag);
        if (index >= 0) {
            const QModelIndexList rows = keyframeTable_->selectionModel()->selectedRows();
            // The row is selected only if it is not so already, yet its cell is refreshed in both
            // cases, since the tag's values may have changed.
            if (rows.isEmpty() || rows.first().row() != index) {
                reloading_ = true;  // the editor has this selection already
                keyframeTable_->selectRow(static_cast<int>(index));
                reloading_ = false;
                // The handler returned early under the flag, so the row widgets are updated here.
                syncRowSelection();
            }
            reloadRow(static_cast<int>(index));
        }
        bottomViewContainer_->hide();
        return;
    }
    if (detailCell_ != nullptr) {
        // The rate before the tag, so the first showing counts frames at the ruler's rate.
        detailCell_->setClipValidRange(delegate_.keyFrameClipValidRange());
        detailCell_->setPropertyMgr(delegate_.keyFramePropertyMgr());
        detailCell_->setPresentFPS(delegate_.rulerFramerate());
        detailCell_->setObjectValue(tag);
    }
    // Shown after the cell is filled, so it does not appear with the previous tag.
    bottomViewContainer_->show();
}

// ---------------------------------------------------------------------------------------------
// Bottom bar

void MotionListModeBar::localizationDetailUpdate() {
    // Works in three steps that must keep their order: fit every button, read the fitted widths,
    // then move. The right line and the undo button are read but not moved, so repeated calls do
    // not make the bar drift.
    for (QWidget* button : std::initializer_list<QWidget*>{
             forwarButton_, backwardButton_, stopButton_, playbackButton_, addPointBtn_, removePointBtn_,
             prevTagBtn_, nextTagBtn_, undoBtn_, redoBtn_, resetBtn_}) {
        FitWidth(button);
    }
    MotionBottomBarLayout::Input in;
    in.opRightLineX = opRightLineView_->x();
    in.opRightLineWidth = opRightLineView_->width();
    in.forwarWidth = forwarButton_->width();
    in.backwardWidth = backwardButton_->width();
    in.stopWidth = stopButton_->width();
    in.playbackWidth = playbackButton_->width();
    in.addWidth = addPointBtn_->width();
    in.removeWidth = removePointBtn_->width();
    in.prevTagWidth = prevTagBtn_->width();
    in.nextTagWidth = nextTagBtn_->width();
    in.undoX = undoBtn_->x();
    in.undoWidth = undoBtn_->width();
    in.redoWidth = redoBtn_->width();
    in.dividerNearRedoWidth = dividerNearRedo_->width();
    in.resetWidth = resetBtn_->width();
    const MotionBottomBarLayout out = MotionBottomBarLayout::For(in);
    MoveX(forwarButton_, out.forwarX);
    MoveX(backwardButton_, out.backwardX);
    MoveX(stopButton_, out.stopX);
    MoveX(playbackButton_, out.playbackX);
    MoveX(opLeftLineView_, out.opLeftLineX);
    MoveX(removePointBtn_, out.removeX);
    MoveX(addPointBtn_, out.addX);
    MoveX(prevTagBtn_, out.prevTagX);
    MoveX(nextTagBtn_, out.nextTagX);
    MoveX(redoBtn_, out.redoX);
    MoveX(dividerNearRedo_, out.dividerNearRedoX);
    MoveX(resetBtn_, out.resetX);

    // The timeline-mode title in 13 points, or 10 when it does not fit the button.
    const QFontMetricsF metrics(tlModeButton_->font());
    // The mode buttons keep their fixed width of 96, so a long title gets a smaller font instead:
    // a text 100 wide gives 10 points, one 90 wide gives 13.
    QFont font = QApplication::font();
    font.setPointSizeF(metrics.horizontalAdvance(tlModeButton_->text()) > tlModeButton_->width() ? 10.0
                                                                                                 : 13.0);
    tlModeButton_->setFont(font);
}
