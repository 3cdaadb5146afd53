/*
 * Runs a hardware encoder check once per view and shows its outcome. view() builds the widget tree
 * on first use, placing most parts at fixed coordinates. The button's tag then steers the flow:
 * the start tag leads through runTest() to testFunction() on a QThread, which posts table
 * refreshes and finally updateResultView() back to the GUI thread, and the next tag calls the
 * finish block. The label, table and button members are raw pointers into the tree under view_, so
 * they are valid only while that QPointer is non-null.
 */
#include "shell/HADFirstRunViewController.h"

#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

#include <epoxy/gl.h>

#include "base/VarSystemInfo.h"
#include "controls/HADTableIconHelper.h"
#include "controls/HADTableView.h"
#include "controls/HADTextDrawView.h"
#include "platform/EglContext.h"
#include "shell/HardwareAccelManager.h"
#include "util/AppBundleName.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

// Values of the button's "tag" property, which is the state that buttonClicked() branches on.
constexpr int kStartTag = 100;
constexpr int kNextTag = 200;
// cellFor() depends on this order: columns 0 to 2 are text, 3 is the encoder outcome and 4 the
// decoder outcome.
const char* const kColumns[] = {"Codec", "Profile", "Resolution", "Encoder", "Decoder"};
const char* const kSupport = "AEHADSupport";
const char* const kNonSupport = "AEHADNonSupport";
const char* const kUndefined = "VEHADUndefinedIcon";

// The labels sit outside any layout, so nothing resizes them when their text or font changes;
// whoever changes either must call adjustSize() again. The parent owns the label.
QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// A pixmap does not carry its name, so the name is kept beside it as a property for ImageNameOf()
// to read. ShowImage() must set both together.
QLabel* MakeImage(QWidget* parent, const char* name, int x, int y) {
    auto* image = new QLabel(parent);
    image->setGeometry(x, y, 20, 20);
    image->setPixmap(HADStateImage(QString::fromLatin1(name)));
    image->setProperty("imageName", QString::fromLatin1(name));
    return image;
}

void ShowImage(QLabel* image, const char* name) {
    image->setPixmap(HADStateImage(QString::fromLatin1(name)));
    image->setProperty("imageName", QString::fromLatin1(name));
}

int RightEdge(const QWidget* widget) { return widget->x() + widget->width(); }

}  // namespace

// Needs a context current on this thread while the strings are read. On a failed context it
// returns false and leaves both outputs untouched; otherwise both are written, and one non-empty
// string is enough for true.
bool CurrentGLRenderer(std::string* vendor, std::string* renderer) {
    std::string error;
    std::unique_ptr<EglContext> context = EglContext::create(nullptr, &error);
    if (!context || !context->makeCurrent()) {
        return false;
    }
    // glGetString may return null, which std::string must not be built from, hence the fallback to
    // an empty string below. The text is copied before the context is released.
    const auto* vendorText = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const auto* rendererText = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    *vendor = vendorText != nullptr ? vendorText : "";
    *renderer = rendererText != nullptr ? rendererText : "";
    context->doneCurrent();
    return !vendor->empty() || !renderer->empty();
}

// Any name other than the two support marks yields the grey disc, so a mistyped name shows as
// untested rather than as an empty picture.
QPixmap HADStateImage(const QString& name) {
    // The support marks are the hardware tables' own; an untested state is a grey disc with a bar.
    if (name == QLatin1String(kSupport) || name == QLatin1String(kNonSupport)) {
        return HADTableIconHelper::namedImage(name);
    }
    QPixmap image(20, 20);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x8a, 0x8a, 0x8a));
    painter.drawEllipse(QRectF(1, 1, 18, 18));
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(6, 10), QPointF(14, 10));
    return image;
}

// Widths jump at the threshold: a fitted width of 189 gives 192, while 190 gives 196.
int FirstRunButtonWidth(int fittedWidth) { return fittedWidth < 190 ? 192 : fittedWidth + 6; }

// The floors match the two panel columns, whose titles start at x 20 and x 380. A GPU title ending
// at 120 gives max(130, 260) = 260; one ending at 255 gives 265.
int FirstRunImageColumn(int rightmostLabelEdge, bool gpuGroup) {
    return std::max(rightmostLabelEdge + 10, gpuGroup ? 260 : 602);
}

HADFirstRunViewController::HADFirstRunViewController(HardwareAccelManager* manager)
    : manager_(manager != nullptr ? *manager : HardwareAccelManager::ins()) {}

// The thread uses manager_ and testSources_ through this object, so it must have ended before the
// members go. worker_ is a QPointer and is null once the finished thread has been deleted.
HADFirstRunViewController::~HADFirstRunViewController() {
    if (worker_ && worker_->isRunning()) {
        // The view goes mid-test (the program quits): end the running tool and wait for the thread.
        manager_.cancelRunningTest();
        worker_->wait();
    }
    // If the owner of the view has deleted it already, the pointer is null and the delete does
    // nothing.
    delete view_.data();
}

// Builds the tree on demand. Had an earlier view been deleted, the QPointer would be null and a
// new tree would be built.
QWidget* HADFirstRunViewController::view() {
    if (!view_) {
        viewDidLoad();
    }
    return view_.data();
}

// Returns 0, which matches neither tag, when there is no view. The view_ test matters because
// actionButton_ keeps its old address after the tree is deleted.
int HADFirstRunViewController::actionTag() const {
    return actionButton_ != nullptr && view_ ? actionButton_->property("tag").toInt() : 0;
}

// The order of steps matters: texts are set first, then translated, and the button and result
// groups are measured last, because translation changes their widths.
void HADFirstRunViewController::viewDidLoad() {
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("HADFirstRunViewController"));
    root->resize(800, 600);
    // Set before the rest is built, because reloadTable() at the end does nothing while view_ is
    // null.
    view_ = root;
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, NSColorFromHex(QStringLiteral("0x1e1f24")));
    palette.setColor(QPalette::WindowText, NSColorFromHex(QStringLiteral("0xcccccc")));
    root->setPalette(palette);
    root->setAutoFillBackground(true);

    titleLabel_ = MakeLabel(root, QString(), 40, 24);
    QFont big = titleLabel_->font();
    big.setPointSize(18);
    big.setBold(true);
    titleLabel_->setFont(big);
    cpuLabel_ = MakeLabel(root, QString(), 40, 66);
    gpuLabel_ = MakeLabel(root, QString(), 40, 88);
    osLabel_ = MakeLabel(root, QString(), 40, 110);

    detailContainer_ = new QWidget(root);
    detailContainer_->setObjectName(QStringLiteral("detailContainer"));
    detailContainer_->setGeometry(30, 140, 740, 360);
    // 1. The table into the container.
    formView_ = new HADTableView(detailContainer_);
    // One heading row plus six tests. The heading is an ordinary row 0, since the table's own
    // header is hidden below. cellFor() indexes testSources_ by row - 1 without a check, so the
    // series must hold at least as many entries as there are test rows.
    formView_->setRowCount(6 + 1);
    formView_->setColumnCount(5);
    formView_->setObjectName(QStringLiteral("formView"));
    formView_->setGeometry(0, 0, 740, 360);
    formView_->horizontalHeader()->hide();
    formView_->verticalHeader()->hide();
    formView_->setShowGrid(false);
    formView_->setSelectionMode(QAbstractItemView::NoSelection);
    formView_->setFocusPolicy(Qt::NoFocus);
    formView_->setFrameShape(QFrame::NoFrame);
    formView_->setColumnIdentifiers({QString::fromLatin1(kColumns[0]), QString::fromLatin1(kColumns[1]),
                                     QString::fromLatin1(kColumns[2]), QString::fromLatin1(kColumns[3]),
                                     QString::fromLatin1(kColumns[4])});
    QPalette table = formView_->palette();
    table.setColor(QPalette::Base, NSColorFromHex(QStringLiteral("0xf4f5f7")));
    formView_->setPalette(table);
    for (int column = 0; column < 5; ++column) {
        formView_->setColumnWidth(column, 740 / 5);
    }

    resultView_ = new QWidget(root);  // hidden until the results slide in
    resultView_->setObjectName(QStringLiteral("resultView"));
    resultView_->resize(740, 360);
    resultView_->hide();
    const char* titles[kGroupCount] = {"H.264 (GPU)", "H.265 (GPU)", "H.264 (CPU)", "H.265 (CPU)"};
    // GPU groups go in the left half and CPU groups in the right; H.264 is above H.265. H.265 on
    // the CPU, for example, starts at x 380, y 190. The picture positions set here are
    // provisional, as updateTitleDetail() moves them.
    for (int g = 0; g < kGroupCount; ++g) {
        const int x = g < kH264Cpu ? 20 : 380;
        const int y = (g == kH264Gpu || g == kH264Cpu) ? 20 : 190;
        ResultGroup& group = groups_[g];
        QLabel* heading = MakeLabel(resultView_, QString::fromLatin1(titles[g]), x, y);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        heading->adjustSize();
        group.maxResTitleLabel = MakeLabel(resultView_, QStringLiteral("Max Resolution:"), x, y + 30);
        group.maxResLabel = MakeLabel(resultView_, QStringLiteral("N/A"), x + 150, y + 30);
        group.encoderTitleLabel = MakeLabel(resultView_, QStringLiteral("Encoder"), x, y + 60);
        group.encoderImageView = MakeImage(resultView_, kUndefined, x + 180, y + 58);
        group.decoderTitleLabel = MakeLabel(resultView_, QStringLiteral("Decoder"), x, y + 90);
        group.decoderImageView = MakeImage(resultView_, kUndefined, x + 180, y + 88);
        group.statusTitleLabel = MakeLabel(resultView_, QStringLiteral("Status"), x, y + 120);
        group.statusImageView = MakeImage(resultView_, kUndefined, x + 180, y + 118);
    }

    actionButton_ = new QPushButton(QStringLiteral("Start Test"), root);
    actionButton_->setObjectName(QStringLiteral("actionButton"));
    actionButton_->setGeometry(0, 530, 160, 32);
    connect(actionButton_, &QPushButton::clicked, this, [this] { buttonClicked(); });

    // 2. The machine and the six configurations.
    initResources();
    // 3. The start tag.
    actionButton_->setProperty("tag", kStartTag);
    // 4. The heading with the application's name.
    titleLabel_->setText(LocalizedString(QStringLiteral("Hardware Info by %1")).arg(AppBundleName()));
    titleLabel_->adjustSize();
    // 6. Translations of the view and of the result panel (one of its parts).
    LocalizeControlsInView(root, true);
    // 7. The button sized to its title, centred.
    const QSize fitted = actionButton_->sizeHint();
    // The root has no layout, so centring is computed by hand. A fitted width of 150 gives a
    // button 192 wide at x (800 - 192) / 2 = 304.
    actionButton_->setGeometry((root->width() - FirstRunButtonWidth(fitted.width())) / 2, actionButton_->y(),
                               FirstRunButtonWidth(fitted.width()), std::max(fitted.height(), 40));
    // 8. The result groups for their translated titles.
    updateTitleDetail();
    reloadTable();
}

// Fills the machine labels and loads the configurations that both the table and the test thread
// use.
void HADFirstRunViewController::initResources() {
    VarSystemInfo info;
    std::string vendor;
    std::string renderer;
    // The renderer has to be handed over before sysGraphicCardInfo() is asked below; if no context
    // can be made, info answers without it.
    if (CurrentGLRenderer(&vendor, &renderer)) {
        info.SetGLRenderer(vendor, renderer);  // names the card better than the bus does
    }
    QString cpu = QString::fromStdString(info.sysProcessorSpeed());
    // The space is added only after a known speed, so an empty speed leaves no leading blank.
    cpu += (cpu.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(info.sysProcessorName());
    cpuLabel_->setText(cpu);
    gpuLabel_->setText(QString::fromStdString(info.sysGraphicCardInfo()));
    osLabel_->setText(QString::fromStdString(info.sysOSVersion()));
    for (QLabel* label : {cpuLabel_, gpuLabel_, osLabel_}) {
        label->adjustSize();
    }
    testSources_ = AccelConfig::testSeries();
}

// Can be called repeatedly: the "suffixed" property stops a title from becoming "Encoder (GPU)
// (GPU)". It must first run after translation, because the suffix is appended to whatever text the
// title holds.
void HADFirstRunViewController::updateTitleDetail() {
    for (int g = 0; g < kGroupCount; ++g) {
        ResultGroup& group = groups_[g];
        const bool gpu = g == kH264Gpu || g == kH265Gpu;
        const QString suffix = gpu ? QStringLiteral("%1 (GPU)") : QStringLiteral("%1 (CPU)");
        int right = 0;
        for (QLabel* title : {group.encoderTitleLabel, group.decoderTitleLabel, group.statusTitleLabel}) {
            if (!title->property("suffixed").toBool()) {
                title->setText(suffix.arg(title->text()));
                title->setProperty("suffixed", true);
            }
            title->adjustSize();
            right = std::max(right, RightEdge(title));
        }
        // The value stays clear of a long translated title.
        group.maxResTitleLabel->adjustSize();
        // Moves the value right only. In a GPU group it starts at x 170, so a title ending at 150
        // leaves it there, while one ending at 180 pushes it to 188.
        group.maxResLabel->move(std::max(group.maxResLabel->x(), RightEdge(group.maxResTitleLabel) + 8),
                                group.maxResLabel->y());
        // One x for the three pictures, taken from the widest of their titles, keeps them in a
        // straight column.
        const int x = FirstRunImageColumn(right, gpu);
        for (QLabel* image : {group.encoderImageView, group.decoderImageView, group.statusImageView}) {
            image->move(x, image->y());
        }
    }
}

// Returns a new widget without a parent; setCellWidget() in reloadTable() takes ownership. Outcome
// cells carry their state as the object name, which outcomeCellState() reads.
QWidget* HADFirstRunViewController::cellFor(int row, int column) {
    const QString id = QString::fromLatin1(kColumns[column]);
    const int width = formView_->columnWidth(column);
    const auto text = [&](const QString& value, bool header) {
        auto* label = new HADTextDrawView(QRect(0, 0, width, rowHeight(header)), nullptr);
        label->setForeground(NSColorFromHex(QStringLiteral("0x434652")));
        QFont font = label->font();
        font.setBold(header);
        font.setPixelSize(header ? 14 : 13);
        label->setFont(font);
        label->setStringValue(value);
        return label;
    };
    if (row == 0) {
        return text(LocalizedString(id), true);
    }
    const AccelConfig& config = *testSources_[static_cast<size_t>(row - 1)];
    if (column < 3) {
        const std::string& value = column == 0 ? config.codec() : column == 1 ? config.profile() : config.dims();
        return text(QString::fromStdString(value), false);
    }
    const int64_t outcome = column == 3 ? config.allowEncode() : config.allowDecode();
    // An untested cell turns into a spinner for the whole run, not just for the configuration
    // being tested at the moment.
    if (outcome == AccelConfig::kUntested && runningTest_) {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("spinner"));
        auto* spinner = new HADBusySpinner(holder);
        spinner->setGeometry((width - HADBusySpinner::kSize) / 2, (rowHeight(false) - HADBusySpinner::kSize) / 2,
                             HADBusySpinner::kSize, HADBusySpinner::kSize);
        spinner->startAnimation();
        return holder;
    }
    const char* name = outcome == AccelConfig::kPassed   ? kSupport
                       : outcome == AccelConfig::kUntested ? kUndefined
                                                           : kNonSupport;
    auto* image = new QLabel;
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(HADStateImage(QString::fromLatin1(name)));
    image->setObjectName(QString::fromLatin1(name));
    return image;
}

// Rebuilds every cell. The table deletes the widget it replaces, so no pointer to a cell may be
// kept across a call.
void HADFirstRunViewController::reloadTable() {
    if (!view_ || formView_ == nullptr) {
        return;
    }
    for (int row = 0; row < formView_->rowCount(); ++row) {
        formView_->setRowHeight(row, rowHeight(row == 0));
        for (int column = 0; column < formView_->columnCount(); ++column) {
            formView_->setCellWidget(row, column, cellFor(row, column));
        }
    }
}

QString HADFirstRunViewController::outcomeCellState(int row, int column) const {
    if (!view_ || formView_ == nullptr) {
        return QString();
    }
    QWidget* cell = formView_->cellWidget(row, column);
    return cell != nullptr ? cell->objectName() : QString();
}

QString HADFirstRunViewController::ImageNameOf(const QLabel* imageView) {
    return imageView != nullptr ? imageView->property("imageName").toString() : QString();
}

// Without a view the tag is 0 and nothing happens; an unset finish block is skipped.
void HADFirstRunViewController::buttonClicked() {
    const int tag = actionTag();
    if (tag == kStartTag) {
        runTest();
    } else if (tag == kNextTag && finishBlock_) {
        finishBlock_();
    }
}

void HADFirstRunViewController::runTest() {
    if (runningTest_ || !view_) {
        return;  // one run per view
    }
    // Set before reloadTable() so that untested cells show spinners. It is not cleared again in
    // this class, which is what limits the view to one run.
    runningTest_ = true;
    worker_ = QThread::create([this] { testFunction(); });
    // The thread object has no parent and deletes itself through the event loop once finished;
    // worker_ then becomes null by itself.
    connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
    reloadTable();
    actionButton_->setEnabled(false);
    worker_->start();
}

void HADFirstRunViewController::testFunction() {
    // On the test thread: the configurations and the manager are not the view's widgets.
    const QPointer<HADFirstRunViewController> self(this);
    // The callback runs on the test thread, so it touches no widget and only queues a refresh. The
    // pointer is checked again on delivery, as the controller may have gone by then. The index is
    // ignored because the whole table is rebuilt.
    manager_.runTestSeries(testSources_, [self](size_t) {
        QMetaObject::invokeMethod(
            self.data(), [self] {
                if (self) {
                    self->refreshInterfaceInMainThread();
                }
            },
            Qt::QueuedConnection);
    });
    // Queued after the refreshes, to the same object, so it is delivered after them.
    QMetaObject::invokeMethod(
        self.data(), [self] {
            if (self) {
                self->updateResultView();
            }
        },
        Qt::QueuedConnection);
}

void HADFirstRunViewController::refreshInterfaceInMainThread() { reloadTable(); }

// Runs on the GUI thread once the series has returned. The view may have been deleted while the
// call was queued, hence the check.
void HADFirstRunViewController::updateResultView() {
    if (!view_) {
        return;
    }
    reloadTable();
    // Must follow the order of the Group enum, since the loop pairs records and groups_ by index.
    const std::shared_ptr<AccelConfig> records[kGroupCount] = {manager_.h264Accel(), manager_.hevcAccel(),
                                                                manager_.h264Accel_cpu(), manager_.hevcAccel_cpu()};
    for (int g = 0; g < kGroupCount; ++g) {
        const ResultGroup& group = groups_[g];
        const std::shared_ptr<AccelConfig>& record = records[g];
        group.maxResLabel->setText(record ? QString::fromStdString(record->dims()) : QStringLiteral("N/A"));
        group.maxResLabel->adjustSize();
        ShowImage(group.encoderImageView, record && record->allowEncode() != 0 ? kSupport : kNonSupport);
        ShowImage(group.decoderImageView, record && record->allowDecode() != 0 ? kSupport : kNonSupport);
        ShowImage(group.statusImageView, record && record->available() != 0 ? kSupport : kNonSupport);
    }
    actionButton_->setText(LocalizedString(QStringLiteral("Next Step")));
    actionButton_->setEnabled(true);
    // From here on a click calls the finish block instead of starting a test.
    actionButton_->setProperty("tag", kNextTag);

    const QRect bounds = detailContainer_->rect();
    // Moving the panel into the container clips it there, so it stays unseen while parked beyond
    // the right edge. Changing the parent hides a widget, which is why show() follows.
    resultView_->setParent(detailContainer_);
    resultView_->setGeometry(bounds.x() + bounds.width(), 0, bounds.width(), bounds.height());
    resultView_->show();
    auto* slide = new QParallelAnimationGroup(detailContainer_);
    // No start value is given, so each animation starts from the widget's current position: the
    // table runs from 0 to -740 while the panel runs from 740 to 0.
    auto* tableOut = new QPropertyAnimation(formView_, "pos", slide);
    tableOut->setDuration(700);
    tableOut->setEasingCurve(QEasingCurve::InOutQuad);
    tableOut->setEndValue(QPoint(-bounds.width(), 0));
    auto* panelIn = new QPropertyAnimation(resultView_, "pos", slide);
    panelIn->setDuration(700);
    panelIn->setEasingCurve(QEasingCurve::InOutQuad);
    panelIn->setEndValue(QPoint(0, 0));
    slide->addAnimation(tableOut);
    slide->addAnimation(panelIn);
    // The table is hidden at the end so that it no longer takes part in painting or input; the
    // QPointer covers its deletion during the slide.
    const QPointer<QTableWidget> table(formView_);
    connect(slide, &QAbstractAnimation::finished, detailContainer_, [table] {
        if (table) {
            table->hide();
        }
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}
