/*
 * Shows the machine's hardware details with either a table of encoder tests or a summary per codec
 * and engine, and can rerun the tests. The two views share one container without a layout, so
 * slide() and the event filter position them by hand. A click starts a jthread that tests its own
 * configurations and posts copied rows to the GUI thread, where formDatas_ feeds the table and
 * then the summary. runningTest_ decides whether posted results still count. Stopping, hiding the
 * window and destruction go through endWorker(), which blocks until the thread has ended.
 */
#include "shell/HADPreferenceViewController.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "base/VarSystemInfo.h"
#include "controls/ColorView.h"
#include "controls/HADTableIconHelper.h"
#include "controls/HADTableView.h"
#include "controls/HADTextDrawView.h"
#include "controls/UiHelpers.h"
#include "shell/AccelConfig.h"
#include "shell/HADFirstRunViewController.h"
#include "shell/HardwareAccelManager.h"
#include "util/AppBundleName.h"
#include "util/Localize.h"

namespace {

// There is no name for an untested state here: viewForCell() leaves such a cell empty, or shows a
// spinner during a run.
const QString kHADPreferenceViewControllerSupport = QStringLiteral("AEHADSupport");
const QString kHADPreferenceViewControllerNonSupport = QStringLiteral("AEHADNonSupport");

QColor PaneColor() { return QColor(0x21, 0x21, 0x21); }
QColor BoxColor() { return QColor(0x2A, 0x2A, 0x2A); }
QColor TextColor() { return QColor(0xB4, 0xB4, 0xB4); }

// Labels draw with WindowText, buttons with ButtonText and item views with Text, so setting all
// three lets one helper serve any of them.
void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// Plain text is forced because QLabel otherwise guesses the format, and a hardware name containing
// markup characters could be drawn as rich text.
QLabel* HADPreferenceViewControllerMakeLabel(QWidget* parent, const QString& name, const QString& text, int pixelSize, bool bold = false) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    SetTextColour(label, TextColor());
    return label;
}

// Keeps the picture's name as a property, since it cannot be read back from the pixmap. It is the
// same property name that the first-run view's ImageNameOf() reads.
void HADPreferenceViewControllerShowImage(QLabel* view, const QString& name) {
    view->setPixmap(HADTableIconHelper::namedImage(name));
    view->setProperty("imageName", name);
}

// Gives the column order; viewForCell() goes by identifier and not by position, so columns can be
// reordered here alone.
const char* const kHADPreferenceViewControllerColumns[] = {kHADColumnCodec, kHADColumnProfile, kHADColumnResolution, kHADColumnEncoder,
                                kHADColumnDecoder};

}  // namespace

// Copies the values out, so the row stays as it was while the test thread goes on changing the
// configuration it came from.
HADConfigRow HADConfigRow::Of(const AccelConfig& config) {
    HADConfigRow row;
    row.codec = QString::fromStdString(config.codec());
    row.profile = QString::fromStdString(config.profile());
    row.dims = QString::fromStdString(config.dims());
    row.available = config.available();
    row.allowEncode = config.allowEncode();
    row.allowDecode = config.allowDecode();
    return row;
}

// Starts from the manager's record for the group and lets the test rows add to it. Rows can turn a
// flag on but never off. With neither a record nor rows, both flags keep their defaults and the
// resolution is "N/A".
HADGroupResult HADPreferenceViewController::SummarizeGroup(const std::optional<HADConfigRow>& groupConfig,
                                                           const std::vector<HADConfigRow>& merged) {
    HADGroupResult result;
    QString resolution = QStringLiteral("N/A");
    if (groupConfig) {
        result.available = groupConfig->available == 1;
        result.allowed = groupConfig->allows();
        resolution = groupConfig->dims;
    }
    // Only a test that ran and passed counts; an untested configuration adds nothing.
    for (const HADConfigRow& row : merged) {
        // No sizes are compared: the last passing row sets the resolution, so the order of the
        // rows decides. If rows 1 and 2 pass and row 3 fails, the dims of row 2 are shown.
        if (row.allows()) {
            resolution = row.dims;
            result.allowed = true;
        }
        result.available = result.available || row.available == 1;
    }
    // A group that is available but not allowed still shows a resolution, namely the one from its
    // record. A record that is neither is reduced to "N/A" even though it has dims.
    result.maxResolution = result.allowed || result.available ? resolution : QStringLiteral("N/A");
    return result;
}

HADPreferenceViewController::HADPreferenceViewController(QWidget* parent)
    : HADPreferenceViewController(Options{}, parent) {}

// manager_ is taken from options_ and not from the parameter, which has been moved from by then. A
// null manager means the process-wide one. buildViews() has to come first because viewDidLoad()
// uses the widgets it creates.
HADPreferenceViewController::HADPreferenceViewController(Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      manager_(options_.manager != nullptr ? options_.manager : &HardwareAccelManager::ins()) {
    setObjectName(QStringLiteral("HADPreferenceViewController"));
    buildViews();
    viewDidLoad();
}

// The thread captures this, so it must end before any member goes. The jthread's own destructor
// would also request a stop and join, but it would not cancel the test in progress and so could
// wait much longer.
HADPreferenceViewController::~HADPreferenceViewController() { endWorker(); }

// Creates the widgets with untranslated texts and provisional widths; viewDidLoad() translates and
// measures them afterwards.
void HADPreferenceViewController::buildViews() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PaneColor());
    setPalette(palette);
    setAutoFillBackground(true);
    resize(640, 520);

    titleLabel_ = HADPreferenceViewControllerMakeLabel(this, QStringLiteral("titleLabel"), QString(), 18, true);
    SetTextColour(titleLabel_, QColor(0xE6, 0xE6, 0xE6));
    titleLabel_->setFixedWidth(200);

    hardwareInfoContainerView_ = new RoundCornerView(this);
    hardwareInfoContainerView_->setObjectName(QStringLiteral("hardwareInfoContainerView"));
    hardwareInfoContainerView_->setBackgroundColor(BoxColor());
    hardwareInfoContainerView_->setCornerRadius(6);
    auto* info = new QGridLayout(hardwareInfoContainerView_);
    info->setContentsMargins(14, 10, 14, 10);
    info->setHorizontalSpacing(12);
    cpuInfoLabel_ = HADPreferenceViewControllerMakeLabel(hardwareInfoContainerView_, QStringLiteral("cpuInfoLabel"), QString(), 13);
    gpuInfoLabel_ = HADPreferenceViewControllerMakeLabel(hardwareInfoContainerView_, QStringLiteral("gpuInfoLabel"), QString(), 13);
    osVersionLabel_ = HADPreferenceViewControllerMakeLabel(hardwareInfoContainerView_, QStringLiteral("osVersionLabel"), QString(), 13);
    // The captions are lookup texts for the later translation pass, so changing one here also
    // changes the text that is looked up.
    const std::pair<const char*, QLabel*> lines[] = {
        {"Processor", cpuInfoLabel_}, {"Graphics", gpuInfoLabel_}, {"System Version", osVersionLabel_}};
    int line = 0;
    for (const auto& [caption, value] : lines) {
        info->addWidget(HADPreferenceViewControllerMakeLabel(hardwareInfoContainerView_, QString(), QString::fromLatin1(caption), 13, true), line, 0);
        info->addWidget(value, line, 1);
        ++line;
    }
    info->setColumnStretch(1, 1);

    // Deliberately has no layout: a layout would put its two children back in place during a
    // slide. The event filter resizes them instead.
    containerView_ = new QWidget(this);
    containerView_->setObjectName(QStringLiteral("containerView"));
    containerView_->installEventFilter(this);

    formScrollView_ = new QWidget(containerView_);
    formScrollView_->setObjectName(QStringLiteral("formScrollView"));
    formView_ = new HADTableView(formScrollView_);
    formView_->setObjectName(QStringLiteral("formView"));
    QStringList identifiers;
    for (const char* column : kHADPreferenceViewControllerColumns) {
        identifiers << QString::fromLatin1(column);
    }
    formView_->setColumnIdentifiers(identifiers);
    formView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    QPalette table = formView_->palette();
    table.setColor(QPalette::Base, PaneColor());
    table.setColor(QPalette::Window, PaneColor());
    formView_->setPalette(table);
    // The cells are painted on the viewport, a separate child widget, so it is given the palette
    // as well.
    formView_->viewport()->setPalette(table);
    auto* form = new QVBoxLayout(formScrollView_);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(formView_);

    buildSummary();

    actionButton_ = new QPushButton(this);
    actionButton_->setObjectName(QStringLiteral("actionButton"));
    actionButton_->setText(QStringLiteral("Test"));
    actionButton_->setFixedWidth(80);
    connect(actionButton_, &QPushButton::clicked, this, &HADPreferenceViewController::buttonClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(titleLabel_);
    layout->addWidget(hardwareInfoContainerView_);
    // The stretch factor gives the spare height to the container, while the title, info box and
    // button row keep their own heights.
    layout->addWidget(containerView_, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(actionButton_);
    layout->addLayout(buttons);
}

// Builds two boxes, one per codec, with a GPU and a CPU grid in each. The texts stay untranslated
// and without engine suffix until viewDidLoad() runs.
void HADPreferenceViewController::buildSummary() {
    nextStepView_ = new RoundCornerView(containerView_);
    nextStepView_->setObjectName(QStringLiteral("nextStepView"));
    nextStepView_->setBackgroundColor(PaneColor());
    // Hidden explicitly because initialTestResource(), slide() and showsSummary() read isHidden()
    // to learn which view is in use.
    nextStepView_->hide();
    auto* boxes = new QHBoxLayout(nextStepView_);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(12);
    const char* prefixes[] = {"h264", "h264CPU", "h265", "h265CPU"};
    for (int codec = 0; codec < 2; ++codec) {
        auto* box = new RoundCornerView(nextStepView_);
        box->setObjectName(codec == 0 ? QStringLiteral("h264Container") : QStringLiteral("h265Container"));
        box->setBackgroundColor(BoxColor());
        box->setCornerRadius(6);
        (codec == 0 ? h264Container_ : h265Container_) = box;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(8);
        auto* head = new QHBoxLayout();
        auto* icon = new QLabel(box);
        icon->setObjectName(codec == 0 ? QStringLiteral("h264IconView") : QStringLiteral("h265IconView"));
        icon->setPixmap(HADTableIconHelper::namedImage(QStringLiteral("VEHADCodecIcon")));
        (codec == 0 ? h264IconView_ : h265IconView_) = icon;
        head->addWidget(icon);
        head->addWidget(HADPreferenceViewControllerMakeLabel(box, QString(), codec == 0 ? QStringLiteral("H.264") : QStringLiteral("H.265"), 16,
                                  true));
        head->addStretch(1);
        column->addLayout(head);
        for (int engine = 0; engine < 2; ++engine) {
            // Even indexes are GPU groups and odd ones CPU groups. Codec 1 with engine 1 gives
            // index 3, "h265CPU". updateTitleContent() and the results array in
            // updateNextStepViewInfomations() rely on the same order.
            const int index = codec * 2 + engine;
            const QString prefix = QString::fromLatin1(prefixes[index]);
            GroupViews& g = groups_[static_cast<size_t>(index)];
            auto* grid = new QGridLayout();
            grid->setHorizontalSpacing(10);
            grid->setVerticalSpacing(6);
            g.maxResTitleLabel = HADPreferenceViewControllerMakeLabel(box, prefix + QStringLiteral("MaxResTitleLabel"), QStringLiteral("Max Resolution"), 13);
            g.maxResLabel = HADPreferenceViewControllerMakeLabel(box, prefix + QStringLiteral("MaxResLabel"), QStringLiteral("N/A"), 13, true);
            g.availableTitleLabel = HADPreferenceViewControllerMakeLabel(box, prefix + QStringLiteral("AvailableTitleLabel"), QStringLiteral("Available"), 13);
            g.availableView = new QLabel(box);
            g.availableView->setObjectName(prefix + QStringLiteral("AvailableView"));
            g.stateTitleLabel = HADPreferenceViewControllerMakeLabel(box, prefix + QStringLiteral("StateTitleLabel"), QStringLiteral("Hardware Acceleration"), 13);
            g.stateView = new QLabel(box);
            g.stateView->setObjectName(prefix + QStringLiteral("StateView"));
            // Starts as unsupported, so a group shows a definite state before any result has been
            // read.
            HADPreferenceViewControllerShowImage(g.availableView, kHADPreferenceViewControllerNonSupport);
            HADPreferenceViewControllerShowImage(g.stateView, kHADPreferenceViewControllerNonSupport);
            // Each title's width is pinned (and later made common to the group).
            for (QLabel* title : {g.maxResTitleLabel, g.availableTitleLabel, g.stateTitleLabel}) {
                title->setFixedWidth(40);
            }
            grid->addWidget(g.maxResTitleLabel, 0, 0);
            grid->addWidget(g.maxResLabel, 0, 1);
            grid->addWidget(g.availableTitleLabel, 1, 0);
            grid->addWidget(g.availableView, 1, 1);
            grid->addWidget(g.stateTitleLabel, 2, 0);
            grid->addWidget(g.stateView, 2, 1);
            grid->setColumnStretch(1, 1);
            column->addLayout(grid);
        }
        column->addStretch(1);
        boxes->addWidget(box, 1);
        // The room for titles depends on the box width, so a resized box has to trigger
        // fitTitleColumns().
        box->installEventFilter(this);
    }
}

// Translation must come first, then the engine suffixes, then measuring. Suffixing earlier would
// change the texts being looked up, and measuring earlier would pin widths for the wrong texts.
void HADPreferenceViewController::viewDidLoad() {
    // The texts of the pane and of the summary (localised first; the title is filled afterwards).
    LocalizeControlsInView(this, true);
    // The placeholder in this text is "%@", which QString::arg() does not recognise, so it is
    // replaced as plain text.
    titleLabel_->setText(LocalizedString(QStringLiteral("Hardware Info by %@")).replace(QStringLiteral("%@"),
                                                                                       AppBundleName()));
    updateTitleContent();
    updateLayout();
    updateHardwareInfo();
    initialTestResource();
    // Replaces the provisional widths of 80 and 200 with ones that fit the translated texts.
    SizeToFitAndPinWidth(actionButton_);
    SizeToFitAndPinWidth(titleLabel_);
}

// Must run once only, after translation: it wraps the current text, so a second call would give
// "Available (GPU) (GPU)". The resolution title gets no suffix.
void HADPreferenceViewController::updateTitleContent() {
    for (int index = 0; index < 4; ++index) {
        const GroupViews& g = groups_[static_cast<size_t>(index)];
        const QString engine = index % 2 == 0 ? QStringLiteral("%1 (GPU)") : QStringLiteral("%1 (CPU)");
        g.availableTitleLabel->setText(engine.arg(g.availableTitleLabel->text()));
        g.stateTitleLabel->setText(engine.arg(g.stateTitleLabel->text()));
    }
}

// Sizes each title alone, then gives the three the width of the widest so that the values beside
// them line up. The last call then adapts this to the room in the box.
void HADPreferenceViewController::updateLayout() {
    for (const GroupViews& g : groups_) {
        int widest = 0;
        for (QLabel* title : {g.maxResTitleLabel, g.availableTitleLabel, g.stateTitleLabel}) {
            SizeToFitAndPinWidth(title);
            widest = std::max(widest, title->width());
        }
        for (QLabel* title : {g.maxResTitleLabel, g.availableTitleLabel, g.stateTitleLabel}) {
            SetWidthConstraint(title, widest);
        }
    }
    fitTitleColumns();
}

// Chooses one title width per group from the box's present width and lets the titles wrap if they
// do not fit on one line. It runs again when a box is resized or a value changes, as both alter
// the room.
void HADPreferenceViewController::fitTitleColumns() {
    for (const GroupViews& g : groups_) {
        QWidget* box = g.maxResTitleLabel->parentWidget();
        const auto* column = box != nullptr ? box->layout() : nullptr;
        if (column == nullptr) {
            continue;
        }
        int widest = 0;
        int longestWord = 0;
        for (const QLabel* title : {g.maxResTitleLabel, g.availableTitleLabel, g.stateTitleLabel}) {
            // Measured from the text and not from the label, whose width is already pinned and may
            // be the result of earlier wrapping.
            const QFontMetrics metrics(title->font());
            widest = std::max(widest, metrics.horizontalAdvance(title->text()) + 1);
            for (const QString& word : title->text().split(QLatin1Char(' '))) {
                // The longest single word matters because word wrap breaks between words, so a
                // narrower column would cut into it.
                longestWord = std::max(longestWord, metrics.horizontalAdvance(word) + 1);
            }
        }
        int value = 0;
        for (const QLabel* shown : {g.maxResLabel, g.availableView, g.stateView}) {
            value = std::max(value, shown->sizeHint().width());
        }
        const QMargins margins = column->contentsMargins();
        // What is left for titles after the margins, the grid's horizontal spacing of 10 and the
        // widest value. A box 300 wide with margins of 14 and a value 20 wide leaves 300 - 28 - 10
        // - 20 = 242.
        const int room = box->width() - margins.left() - margins.right() - 10 - value;
        const int width = TitleColumnWidth(widest, longestWord, room);
        for (QLabel* title : {g.maxResTitleLabel, g.availableTitleLabel, g.stateTitleLabel}) {
            // Wrapping is switched off again once the box is wide enough, so titles return to one
            // line when the window grows.
            title->setWordWrap(width < widest);
            title->setFixedWidth(width);
        }
    }
}

// Reads the details from the configured system root. The GL strings, when a context can be made,
// must be set before the graphics card is asked for.
void HADPreferenceViewController::updateHardwareInfo() {
    VarSystemInfo system(options_.systemRoot);
    std::string vendor;
    std::string renderer;
    if (CurrentGLRenderer(&vendor, &renderer)) {
        system.SetGLRenderer(vendor, renderer);  // as the first-run view names the card
    }
    const QString speed = QString::fromStdString(system.sysProcessorSpeed());
    const QString name = QString::fromStdString(system.sysProcessorName());
    // An unknown speed leaves just the name, without a leading space.
    cpuInfoLabel_->setText(speed.isEmpty() ? name : speed + QLatin1Char(' ') + name);
    gpuInfoLabel_->setText(QString::fromStdString(system.sysGraphicCardInfo()));
    osVersionLabel_->setText(QString::fromStdString(system.sysOSVersion()));
}

// Puts the summary in place without animation, for the case where results exist already.
void HADPreferenceViewController::showSummaryAtOnce() {
    nextStepView_->setGeometry(containerView_->rect());
    formScrollView_->hide();
    nextStepView_->show();
    updateNextStepViewInfomations();
}

// Resets the pane to its state before a test: the view is chosen by whether the manager already
// has results, and the rows are reloaded from a new series. If nothing is detected but the summary
// is showing, both views stay as they are.
void HADPreferenceViewController::initialTestResource() {
    if (manager_->detected()) {
        // Called before formDatas_ is cleared, so the summary still draws on rows from an earlier
        // run. On first load there are none, and the manager's records alone decide.
        showSummaryAtOnce();
    } else if (nextStepView_->isHidden()) {
        formScrollView_->setGeometry(containerView_->rect());
        formScrollView_->show();
    }
    formDatas_.clear();
    for (const std::shared_ptr<AccelConfig>& config : AccelConfig::testSeries()) {
        formDatas_.push_back(HADConfigRow::Of(*config));
    }
    refreshInterface();
}

// isHidden() reports a widget's own state, not whether it is on screen, so the answer also holds
// while the window is closed. During an animated slide both views are shown and this returns
// false.
bool HADPreferenceViewController::showsSummary() const {
    return !nextStepView_->isHidden() && formScrollView_->isHidden();
}

// The label has no parent; the table takes ownership when refreshInterface() installs it as a
// cell.
HADTextDrawView* HADPreferenceViewController::labelFieldWithFrame(const QRect& frame) {
    auto* label = new HADTextDrawView(frame, nullptr);
    label->setForeground(QColor::fromRgbF(0.502f, 0.502f, 0.502f, 1.0f));
    QFont font = label->font();
    font.setPixelSize(15);
    label->setFont(font);
    return label;
}

QLabel* HADPreferenceViewController::imageViewWithFrame(const QRect& frame, const QString& imageName) {
    auto* view = new QLabel();
    view->setGeometry(frame);
    view->setAlignment(Qt::AlignCenter);
    HADPreferenceViewControllerShowImage(view, imageName);
    return view;
}

// Builds a new widget for one cell, or returns null for a cell that should be empty. Row 0 is the
// heading, so row n shows formDatas_[n - 1]; with six entries, rows 1 to 6 are valid and row 7
// gives null.
QWidget* HADPreferenceViewController::viewForCell(int row, const QString& identifier) {
    const int column = formView_->columnOfIdentifier(identifier);
    // An unknown identifier or a collapsed column still gets a width of 1, so the frame is never
    // empty.
    const int width = column >= 0 ? std::max(formView_->columnWidth(column), 1) : 1;
    if (row == 0) {
        HADTextDrawView* header = labelFieldWithFrame(QRect(0, 0, width, 30));
        QFont font = header->font();
        font.setPixelSize(18);
        header->setFont(font);
        header->setStringValue(LocalizedString(identifier));
        return header;
    }
    if (row < 0 || row > static_cast<int>(formDatas_.size())) {
        return nullptr;
    }
    const HADConfigRow& config = formDatas_[static_cast<size_t>(row - 1)];
    const QRect frame(0, 0, width, 41);
    auto text = [&](const QString& value) {
        HADTextDrawView* label = labelFieldWithFrame(frame);
        label->setStringValue(value);
        return label;
    };
    // Three-way outcome: 1 is a pass, -1 means not tested yet, and any other value counts as
    // unsupported.
    auto result = [&](int64_t outcome) -> QWidget* {
        if (outcome == 1) {
            return imageViewWithFrame(frame, kHADPreferenceViewControllerSupport);
        }
        if (outcome == -1) {
            // Outside a run an untested cell stays blank; a spinner there would suggest work that
            // is not going on.
            if (!runningTest_) {
                return nullptr;
            }
            auto* holder = new QWidget();
            holder->setGeometry(frame);
            auto* spinner = new HADBusySpinner(holder);
            // The layout keeps the spinner centred when the table stretches the cell, which the
            // frame computed above cannot do.
            auto* centre = new QHBoxLayout(holder);
            centre->setContentsMargins(0, 0, 0, 0);
            centre->addWidget(spinner, 0, Qt::AlignCenter);
            spinner->setFixedSize(spinner->sizeHint());
            spinner->startAnimation();
            return holder;
        }
        return imageViewWithFrame(frame, kHADPreferenceViewControllerNonSupport);
    };
    if (identifier == QLatin1String(kHADColumnCodec)) {
        return text(config.codec);
    }
    if (identifier == QLatin1String(kHADColumnProfile)) {
        return text(config.profile);
    }
    if (identifier == QLatin1String(kHADColumnResolution)) {
        return text(config.dims);
    }
    if (identifier == QLatin1String(kHADColumnEncoder)) {
        return result(config.allowEncode);
    }
    if (identifier == QLatin1String(kHADColumnDecoder)) {
        return result(config.allowDecode);
    }
    return nullptr;
}

// Rebuilds the whole table from formDatas_ and the present runningTest_, so both must be up to
// date before the call.
void HADPreferenceViewController::refreshInterface() {
    const int rows = static_cast<int>(formDatas_.size()) + 1;
    formView_->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        formView_->setRowHeight(row, static_cast<int>(rowHeight(row == 0)));
        for (int column = 0; column < formView_->columnCount(); ++column) {
            QWidget* cell = viewForCell(row, formView_->identifierOfColumn(column));
            if (cell != nullptr) {
                formView_->setCellWidget(row, column, cell);
            } else {
                // A null cell must be cleared explicitly, or the spinner from a stopped run would
                // stay in place.
                formView_->removeCellWidget(row, column);
            }
        }
    }
}

// Combines the manager's four records with the rows of the table. The test rows are merged into
// the GPU groups alone; the CPU groups rest on their records.
void HADPreferenceViewController::updateNextStepViewInfomations() {
    auto rowOf = [](const std::shared_ptr<AccelConfig>& config) -> std::optional<HADConfigRow> {
        return config ? std::optional<HADConfigRow>(HADConfigRow::Of(*config)) : std::nullopt;
    };
    auto tests = [this](size_t from) {
        std::vector<HADConfigRow> rows;
        // Takes up to three rows: tests(0) covers rows 0 to 2 and tests(3) rows 3 to 5. The bound
        // copes with a short or empty formDatas_; with four rows, tests(3) yields just row 3. The
        // series must therefore list the three H.264 tests first.
        for (size_t i = from; i < std::min(formDatas_.size(), from + 3); ++i) {
            rows.push_back(formDatas_[i]);
        }
        return rows;
    };
    const HADGroupResult results[] = {SummarizeGroup(rowOf(manager_->h264Accel()), tests(0)),
                                      SummarizeGroup(rowOf(manager_->h264Accel_cpu()), {}),
                                      SummarizeGroup(rowOf(manager_->hevcAccel()), tests(3)),
                                      SummarizeGroup(rowOf(manager_->hevcAccel_cpu()), {})};
    for (size_t index = 0; index < groups_.size(); ++index) {
        const GroupViews& g = groups_[index];
        g.maxResLabel->setText(results[index].maxResolution);
        HADPreferenceViewControllerShowImage(g.stateView, results[index].allowed ? kHADPreferenceViewControllerSupport : kHADPreferenceViewControllerNonSupport);
        HADPreferenceViewControllerShowImage(g.availableView, results[index].available ? kHADPreferenceViewControllerSupport : kHADPreferenceViewControllerNonSupport);
    }
    // A new resolution text can be wider than "N/A", which leaves less room for the titles.
    fitTitleColumns();
    actionButton_->setEnabled(true);
}

// Moves one view in from fromX to 0 and the other out to outgoingToX. Both are placed relative to
// the container's current size.
void HADPreferenceViewController::slide(QWidget* incoming, int fromX, QWidget* outgoing, int outgoingToX) {
    const QSize size = containerView_->size();
    // Positioned before it is shown, so it does not flash at its old place.
    incoming->setGeometry(QRect(QPoint(fromX, 0), size));
    incoming->show();
    incoming->raise();
    const bool outgoingShown = !outgoing->isHidden();
    // With no duration set, the end state is applied directly and no animation or later callback
    // is involved.
    if (options_.slideMs <= 0) {
        incoming->move(0, 0);
        outgoing->hide();
        return;
    }
    auto* group = new QParallelAnimationGroup(this);
    auto* in = new QPropertyAnimation(incoming, "pos", group);
    in->setDuration(options_.slideMs);
    in->setEasingCurve(QEasingCurve::InOutCubic);
    in->setEndValue(QPoint(0, 0));
    group->addAnimation(in);
    // An outgoing view that is already hidden is not animated; just the incoming one moves, as in
    // a first test where no summary has been shown.
    if (outgoingShown) {
        auto* out = new QPropertyAnimation(outgoing, "pos", group);
        out->setDuration(options_.slideMs);
        out->setEasingCurve(QEasingCurve::InOutCubic);
        out->setEndValue(QPoint(outgoingToX, 0));
        group->addAnimation(out);
    }
    const QPointer<QWidget> gone(outgoing);
    const QPointer<QWidget> shown(incoming);
    connect(group, &QAbstractAnimation::finished, this, [gone, shown] {
        // The view that slid out leaves, unless a later slide brought it back.
        if (gone && shown && gone != shown && shown->pos() == QPoint(0, 0)) {
            gone->hide();
        }
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// Resets the rows, brings the table in from the left and starts the thread. runningTest_ must be
// set before refreshInterface(), or the untested cells would stay blank instead of showing
// spinners.
void HADPreferenceViewController::buttonClicked() {
    if (isTestRunning()) {
        return;
    }
    initialTestResource();
    runningTest_ = true;
    refreshInterface();
    slide(formScrollView_, -containerView_->width(), nextStepView_, containerView_->width());
    actionButton_->setEnabled(false);

    // A second series, separate from the one behind the rows. Results are matched by index, so
    // testSeries() has to return the same order on both calls.
    std::vector<std::shared_ptr<AccelConfig>> series = AccelConfig::testSeries();
    HardwareAccelManager* manager = manager_;
    // Cleared before the thread starts; a value left from the previous run would make endWorker()
    // skip its cancelling.
    workerEnded_ = false;
    // The thread owns the configurations it tests; the table sees only the copies it posts.
    worker_ = std::jthread([this, manager, series = std::move(series)](std::stop_token stop) {
        bool completed = false;
        if (!stop.stop_requested()) {
            completed = manager->runTestSeries(series, [&](size_t index) {
                // The row is copied on the test thread, between tests, and captured by value, so
                // the GUI thread never reads a configuration that is being changed.
                const HADConfigRow row = HADConfigRow::Of(*series[index]);
                QMetaObject::invokeMethod(
                    this, [this, index, row] { onConfigTested(index, row); }, Qt::QueuedConnection);
                // Checked after each configuration, so a stop request that arrives between tests
                // also cancels the rest of the series.
                if (stop.stop_requested()) {
                    manager->cancelRunningTest();
                }
            });
        }
        // Posted for a cut series too, with completed false; onSeriesEnded() does the cleaning up
        // on the GUI thread.
        QMetaObject::invokeMethod(
            this, [this, completed] { onSeriesEnded(completed); }, Qt::QueuedConnection);
        // The last use of this object on the thread. endWorker() waits for it before joining.
        workerEnded_ = true;
    });
}

// Rows still queued when a run is stopped arrive after runningTest_ has been cleared and are
// dropped here, so they cannot overwrite the reset table.
void HADPreferenceViewController::onConfigTested(size_t index, const HADConfigRow& row) {
    if (index < formDatas_.size() && runningTest_) {
        formDatas_[index] = row;
        refreshInterface();
    }
}

// Runs on the GUI thread. The thread posts this call just before it returns, so the join is brief;
// after endWorker() the thread is already joined and the step is skipped.
void HADPreferenceViewController::onSeriesEnded(bool completed) {
    if (worker_.joinable()) {
        worker_.join();
    }
    if (!runningTest_) {
        return;  // the series was stopped; its results are gone
    }
    runningTest_ = false;
    // With runningTest_ cleared first, this turns spinners that are left over into blank cells.
    refreshInterface();
    // A series that did not finish leaves the table in view with the results it has, and the
    // button is enabled for another try.
    if (!completed) {
        actionButton_->setEnabled(true);
        return;
    }
    // Filled before the slide so that the summary comes in with its final values. This call also
    // enables the button again.
    updateNextStepViewInfomations();
    slide(nextStepView_, containerView_->width(), formScrollView_, -containerView_->width());
}

// Blocks the GUI thread until the worker ends. That cannot deadlock, because the worker's calls to
// this object are queued and do not wait for an answer. Does nothing when no thread is attached.
void HADPreferenceViewController::endWorker() {
    if (!worker_.joinable()) {
        return;
    }
    worker_.request_stop();
    // The cancel is repeated until the thread ends: one sent before the series began is not seen.
    while (!workerEnded_.load()) {
        manager_->cancelRunningTest();
        // Ten waits of 10 ms put about 100 ms between cancels, while the end of the thread is
        // noticed within about 10 ms.
        for (int i = 0; i < 10 && !workerEnded_.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    worker_.join();
    // Cleared after the join, so results that the thread had queued before ending are ignored when
    // they are delivered.
    runningTest_ = false;
}

// Ends a run and puts the pane back as before it. Without a thread it returns at once, so it can
// be called on any hide without resetting rows that are on show.
void HADPreferenceViewController::stopRunningTest() {
    if (!worker_.joinable()) {
        return;
    }
    endWorker();
    // The cut series' results are not shown.
    initialTestResource();
    actionButton_->setEnabled(true);
}

// On a change of pane this widget is hidden but its window stays visible, so the test goes on in
// the background.
void HADPreferenceViewController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The window closing (not another preferences pane being chosen) ends a running test.
    if (!window()->isVisible()) {
        stopRunningTest();
    }
}

// Watches the container and the two codec boxes. It consumes no event; the base class result is
// returned so that the widgets still handle their own resize.
bool HADPreferenceViewController::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == h264Container_ || watched == h265Container_) && event->type() == QEvent::Resize) {
        fitTitleColumns();
    }
    if (watched == containerView_ && event->type() == QEvent::Resize) {
        const QSize size = containerView_->size();
        for (QWidget* view : {formScrollView_, static_cast<QWidget*>(nextStepView_)}) {
            // Keeps the side on which a view is parked: when the container grows from 600 to 800,
            // a view at -600 goes to -800, one at 600 goes to 800 and one at 0 stays. Otherwise a
            // parked view would show at the edge.
            const int x = view->x() < 0 ? -size.width() : (view->x() > 0 ? size.width() : 0);
            view->setGeometry(QRect(QPoint(x, 0), size));
        }
    }
    return QWidget::eventFilter(watched, event);
}
