/*
 * Drives one modal export window, from building its controls to showing the written files. The
 * encoder's profile holds the settings: a control's action writes its value there, and the setup
 * functions read the profile back into the controls, so a new format or codec refills the lists
 * that hang on it. setupWithExportSize has to come before showWindow, since the profile belongs to
 * the encoder made there. Once startEncoding has handed over, the encoder's reports come back
 * through the relay, and endReason_ tells encodingFinish and showWindow how the run ended.
 */
#include "library/ExportWndController.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "base/TimeText.h"
#include "bridge/AppConfWrapper.h"
#include "bridge/LosslessSizeEstimator.h"
#include "bridge/MediaEncoderNames.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/PathLineEdit.h"
#include "controls/CNAlert.h"
#include "controls/ModalRunner.h"
#include "controls/ScreenFit.h"
#include "encoder/HardwareEncoderProbe.h"
#include "library/ExportArithmetic.h"
#include "library/ExportControls.h"
#include "library/ExportServices.h"
#include "library/ExportWindowParts.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace fs = std::filesystem;

namespace {

// The length limit checkOutputFilename passes to CheckOutputName, which does the counting and
// answers TooLong beyond it.
constexpr int kExportWndControllerNameMaxChars = 128;

// The key is the English text itself. "Bitrate:" is looked up in two places that have to agree,
// setupAudioBitRate and sizeInputs.
QString EXPORTWNDCONTROLLER_L(const char* key) { return LocalizedString(QString::fromUtf8(key)); }

// The on and off pictures of the video and audio boxes' headings.
QPixmap BoxIcon(bool video, bool on) {
    QPixmap pixmap(22, 16);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = NSColorFromHex(on ? QStringLiteral("0xD9D9D9") : QStringLiteral("0x606060"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    if (video) {
        painter.drawRoundedRect(QRectF(1, 3, 14, 10), 2, 2);
        // The triangle starts at x = 15, the right edge of the body (1 + 14), so the two shapes
        // touch.
        const QPointF lens[3] = {QPointF(15, 8), QPointF(21, 4), QPointF(21, 12)};
        painter.drawPolygon(lens, 3);
    } else {
        painter.drawRect(QRectF(2, 5, 5, 6));
        const QPointF cone[4] = {QPointF(7, 5), QPointF(13, 1), QPointF(13, 15), QPointF(7, 11)};
        painter.drawPolygon(cone, 4);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, 1.5));
        // Qt counts arc angles in sixteenths of a degree: from -60 degrees over a span of 120, the
        // arc ends at +60 and bulges to the right, away from the cone.
        painter.drawArc(QRectF(12, 4, 6, 8), -60 * 16, 120 * 16);
        painter.drawArc(QRectF(12, 1, 9, 14), -60 * 16, 120 * 16);
    }
    return pixmap;
}

void SetTextColor(QWidget* widget, const QString& hex) {
    QPalette p = widget->palette();
    const QColor colour = NSColorFromHex(hex);
    // The disabled group is set too; otherwise Qt's own grey would replace the colour as soon as
    // the widget is disabled. Both text roles are set because labels draw with WindowText and edit
    // fields with Text.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::WindowText, colour);
        p.setColor(group, QPalette::Text, colour);
    }
    widget->setPalette(p);
}

// The parent owns the separator, so callers put it straight into a layout and keep no pointer.
QFrame* Line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: #3A3A3A;"));
    return line;
}

// The leading integer of a typed text (0 when there is none), as a text field reads its value.
long long LeadingInteger(const QString& text) {
    // " 2500kbps" gives 2500, "-12" gives -12, and "abc" or an empty text gives 0. Reading stops
    // at the first character that is no digit.
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < t.size() && t[i].isDigit(); ++i) {
        // Capped after each digit, so a long row of digits cannot overflow: the largest
        // intermediate value is 2147483647 * 10 + 9, which fits a long long.
        value = std::min<long long>(value * 10 + t[i].digitValue(), std::numeric_limits<int>::max());
    }
    return negative ? -value : value;
}

}  // namespace

// Hands the encoder's reports to the window while it lives.
class NewExportWndController::Relay : public ExportEncoderRelay<NewExportWndController> {
public:
    using ExportEncoderRelay::ExportEncoderRelay;
};

// The format number is the index into the table, so the order of the entries is fixed: entry 4,
// "Animation, no sound.", belongs to the number FileExt maps to gif. A new format needs an entry
// here and a wider range check below.
QString NewExportWndController::FormatDescription(int format) {
    static const char* const kDescriptions[] = {
        "· The most widely used format.",
        "· Support multiple tracks, compatible with multiple encodings.",
        "· Windows platform uses many formats.",
        "· The most used format on the web.",
        "· Animation, no sound.",
        "· Universal audio format",
        "· Commonly used formats for Apple devices.",
        "· An uncompressed audio format for TV, DVD, Radio or music player.",
        "· Lossless audio format.",
        "· Dolby Digital Audio Format.",
        "· Audio format for webm.",
    };
    // A number outside the table gives an empty text instead of a read past its end.
    if (format < 0 || format > 10) {
        return QString();
    }
    return LocalizedString(QString::fromUtf8(kDescriptions[format]));
}

// Creates no controls: those come with loadWindow. Code that may run earlier, such as
// GetFileFormat and setHardwareGuideLink, therefore tests its control for null.
NewExportWndController::NewExportWndController(TimelineWrapper* timeline, QWidget* parent)
    : ExportDialog(parent), timeline_(timeline) {
    setObjectName(QStringLiteral("NewExportWndController"));
    relay_ = std::make_shared<Relay>(this);
    // The reader of free disk space can be replaced; setupGeneralInfo also copes with an empty one
    // and then shows "Unknown".
    spaceReader_ = &FreeSpaceOf;
    exportRefreshTimer_ = new QTimer(this);
    // Ten refreshes a second, however often the encoder reports; encodingProcess mostly just
    // stores the numbers for the next tick.
    exportRefreshTimer_->setInterval(100);
    connect(exportRefreshTimer_, &QTimer::timeout, this, [this] { encodingProcessTimerRefreshCallback(); });
}

// The order matters. The estimator goes first because its callback calls updateFileSize on this
// window; then the relay is cut, so reports sent while the encoder is being released reach nobody.
// After showWindow encoder_ is already null and the last step falls away.
NewExportWndController::~NewExportWndController() {
    losslessEstimator_.reset();
    relay_->window = nullptr;
    if (encoder_ != nullptr) {
        encoder_->cppRelease();
    }
}

// The size is kept even without a timeline, but then no encoder is made, profile() stays null and
// the actions that need one return early.
void NewExportWndController::setupWithExportSize(QSizeF size) {
    ExportSize_ = size;
    if (timeline_ == nullptr) {
        return;
    }
    // The hardware box is offered only where a hardware encoder really opens: a ticked box with
    // none would leave the export without an encoder.
    encoder_ = MediaEncoderWrapper::create(relay_, *timeline_, size, PlatformHardwareEncoderPresent());
    encoder_->getProfile();
}

// Asked for anew each time instead of being stored, because the encoder can go: after showWindow
// has released it this returns null. Callers must not keep the pointer beyond the encoder's life.
MediaEncoderProfile* NewExportWndController::profile() const {
    return encoder_ != nullptr && encoder_->EncoderInst() != nullptr ? encoder_->getProfile() : nullptr;
}

// Needs at least one stream, picture or sound, and at least one format to write it in.
bool NewExportWndController::isExportable() const {
    MediaEncoderProfile* p = profile();
    return p != nullptr && (p->hasVideoStream() || p->hasAudioStream()) && !p->supportedVideoFormat().empty();
}

// A null item is allowed, as is every command other than Quit.
bool NewExportWndController::validateMenuItem(const QAction* item) const {
    // The program's Quit command (named with or without the selector's colon).
    return item == nullptr ||
           (item->objectName() != QStringLiteral("MyTerminate") && item->objectName() != QStringLiteral("MyTerminate:"));
}

// ---- settings ----

bool NewExportWndController::settingBool(const char* key) const {
    // With the timeline, the program object or its settings missing, a setting reads as off.
    AppConfWrapper* conf = timeline_ != nullptr && timeline_->app() != nullptr ? timeline_->app()->appSetting() : nullptr;
    return conf != nullptr && conf->getConfigureValue(QString::fromUtf8(key), AppConfWrapper::kBool).toBool();
}

// Switches are stored as numbers, 1.0 for on and 0.0 for off, as done() writes them. Without
// settings the call does nothing.
void NewExportWndController::setSetting(const char* key, double value) {
    AppConfWrapper* conf = timeline_ != nullptr && timeline_->app() != nullptr ? timeline_->app()->appSetting() : nullptr;
    if (conf != nullptr) {
        conf->setConfigureValue(value, QString::fromUtf8(key));
    }
}

bool NewExportWndController::isNeedOpenFile() const { return settingBool("GeneralOpenOutputFolder"); }

// ---- building ----

void NewExportWndController::buildWindow() {
    setWindowTitle(EXPORTWNDCONTROLLER_L("Export"));
    ApplyExportWindowPalette(this);

    // Labels, buttons and boxes get their English texts here; windowDidLoad runs
    // LocalizeControlsInView over the finished window.
    auto label = [this](const char* key, QWidget* parent) {
        auto* l = new QLabel(QString::fromUtf8(key), parent);
        (void)this;
        return l;
    };
    auto combo = [](QWidget* parent) {
        auto* c = new QComboBox(parent);
        c->setFixedHeight(38);
        c->setMinimumWidth(120);
        return c;
    };
    auto radio = [](const char* key, int tag, QWidget* parent) {
        auto* r = new QRadioButton(QString::fromUtf8(key), parent);
        // The quality and the bitrate buttons share one parent, and Qt would treat them as a
        // single exclusive group: choosing CBR would clear "Better". setupQualityButton and
        // setupBitRateButton keep one button on in each group instead.
        r->setAutoExclusive(false);
        // Tags count from 1. A bitrate mode is the tag less one, so CBR with tag 2 is mode 1; a
        // quality is the tag plus one, so "Best" with tag 3 is quality 4.
        r->setProperty("tag", tag);
        return r;
    };

    auto* root = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout();
    root->addLayout(boxes, 1);

    // ---- general area ----
    ui_.LeftOptionBox = new ExportBox(this);
    ui_.LeftOptionBox->setObjectName(QStringLiteral("LeftOptionBox"));
    auto* left = new QGridLayout(ui_.LeftOptionBox);
    // The row number goes up with the last widget of each row, so a row can be added without
    // renumbering those below it.
    int row = 0;
    ui_.basicTabLabel = label("Basic", ui_.LeftOptionBox);
    left->addWidget(ui_.basicTabLabel, row, 0);
    left->addWidget(Line(ui_.LeftOptionBox), row++, 1, 1, 2);
    left->addWidget(label("Name:", ui_.LeftOptionBox), row, 0);
    ui_.outputFilenameField = new QLineEdit(ui_.LeftOptionBox);
    ui_.outputFilenameField->setObjectName(QStringLiteral("outputFilenameField"));
    left->addWidget(ui_.outputFilenameField, row++, 1, 1, 2);
    left->addWidget(label("Save to:", ui_.LeftOptionBox), row, 0);
    ui_.outputFolderField = new PathLineEdit(ui_.LeftOptionBox);
    ui_.outputFolderField->setObjectName(QStringLiteral("outputFolderField"));
    left->addWidget(ui_.outputFolderField, row, 1);
    ui_.outputFolderButton = new QPushButton(QStringLiteral("..."), ui_.LeftOptionBox);
    left->addWidget(ui_.outputFolderButton, row++, 2);
    left->addWidget(label("Format:", ui_.LeftOptionBox), row, 0);
    ui_.outputFormatList = combo(ui_.LeftOptionBox);
    ui_.outputFormatList->setObjectName(QStringLiteral("outputFormatList"));
    left->addWidget(ui_.outputFormatList, row++, 1, 1, 2);
    ui_.outputFormatMessage = new QLabel(ui_.LeftOptionBox);
    ui_.outputFormatMessage->setWordWrap(true);
    SetTextColor(ui_.outputFormatMessage, QStringLiteral("0x808080"));
    left->addWidget(ui_.outputFormatMessage, row++, 1, 1, 2);
    ui_.outputParamsLabel = label("Output", ui_.LeftOptionBox);
    left->addWidget(ui_.outputParamsLabel, row, 0);
    left->addWidget(Line(ui_.LeftOptionBox), row++, 1, 1, 2);
    // Takes the two label pointers by reference and fills in the members of ui_, adding one title
    // and value row per call.
    auto pair = [&](QLabel*& title, QLabel*& value, const char* key) {
        title = label(key, ui_.LeftOptionBox);
        value = new QLabel(ui_.LeftOptionBox);
        SetTextColor(title, QStringLiteral("0x808080"));
        SetTextColor(value, QStringLiteral("0x666666"));
        left->addWidget(title, row, 0);
        left->addWidget(value, row++, 1, 1, 2);
    };
    pair(ui_.outResolutionTitleLabel, ui_.outResolutionLabel, "Resolution:");
    pair(ui_.outDurationTitleLabel, ui_.outDurationLabel, "Duration:");
    pair(ui_.outAudioCodecTitleLabel, ui_.outAudioCodecLabel, "Codec:");
    pair(ui_.outDiskSpaceTitleLabel, ui_.outDiskSpaceLabel, "Disk space:");
    ui_.outFilesizeLabel = new QLabel(ui_.LeftOptionBox);
    ui_.outFilesizeLabel->setObjectName(QStringLiteral("outFilesizeLabel"));
    left->addWidget(label("Estimated size:", ui_.LeftOptionBox), row, 0);
    left->addWidget(ui_.outFilesizeLabel, row++, 1, 1, 2);
    // `row` is now the empty row below the last one; it takes the spare height and keeps the
    // others together at the top.
    left->setRowStretch(row, 1);
    left->setColumnStretch(1, 1);
    boxes->addWidget(ui_.LeftOptionBox, 4);

    auto* right = new QVBoxLayout();
    boxes->addLayout(right, 5);

    // ---- video box ----
    auto* videoHead = new QHBoxLayout();
    ui_.videoIcon = new QLabel(this);
    ui_.videoTitle = label("Video", this);
    videoHead->addWidget(ui_.videoIcon);
    videoHead->addWidget(ui_.videoTitle, 1);
    right->addLayout(videoHead);
    ui_.videoOptionBox = new ExportBox(this);
    ui_.videoOptionBox->setObjectName(QStringLiteral("videoOptionBox"));
    ui_.videoOptionBox->setFillColor(NSColorFromHex(QStringLiteral("0x262626")));
    auto* video = new QGridLayout(ui_.videoOptionBox);
    // The counter starts again for the video box's own grid.
    row = 0;
    video->addWidget(label("Quality:", ui_.videoOptionBox), row, 0);
    auto* qualityRow = new QHBoxLayout();
    ui_.qualityNormalButton = radio("Normal", 1, ui_.videoOptionBox);
    ui_.qualityBetterButton = radio("Better", 2, ui_.videoOptionBox);
    ui_.qualityBestButton = radio("Best", 3, ui_.videoOptionBox);
    // Sits beside the three buttons as a finer scale of the same quality, 1 to 5;
    // onVideoQualityChangeAction keeps the two in step.
    ui_.qualityPresetList = combo(ui_.videoOptionBox);
    ui_.qualityPresetList->setMinimumWidth(70);
    qualityRow->addWidget(ui_.qualityNormalButton);
    qualityRow->addWidget(ui_.qualityBetterButton);
    qualityRow->addWidget(ui_.qualityBestButton);
    qualityRow->addWidget(ui_.qualityPresetList);
    qualityRow->addStretch(1);
    video->addLayout(qualityRow, row++, 1);
    ui_.highQualityEngine = new ExpCheckButton(QString::fromUtf8("High quality engine (Lossless mode)"), ui_.videoOptionBox);
    auto* engineRow = new QHBoxLayout();
    engineRow->setSpacing(4);
    engineRow->addWidget(ui_.highQualityEngine);
    ui_.highQualityEngineNote = new QLabel(ui_.videoOptionBox);
    // Stays hidden until windowDidLoad finds "(Lossless mode)" in the translated title and moves
    // it into this label.
    ui_.highQualityEngineNote->hide();
    engineRow->addWidget(ui_.highQualityEngineNote);
    engineRow->addStretch(1);
    video->addLayout(engineRow, row++, 1);
    video->addWidget(label("Encoder:", ui_.videoOptionBox), row, 0);
    ui_.videoCodecList = combo(ui_.videoOptionBox);
    video->addWidget(ui_.videoCodecList, row++, 1);
    video->addWidget(label("Frame rate:", ui_.videoOptionBox), row, 0);
    ui_.videoFPSList = combo(ui_.videoOptionBox);
    video->addWidget(ui_.videoFPSList, row++, 1);
    video->addWidget(label("Bitrate:", ui_.videoOptionBox), row, 0);
    auto* rateRow = new QHBoxLayout();
    rateRow->setSpacing(20);
    ui_.bitrateVButton = radio("VBR", 1, ui_.videoOptionBox);
    ui_.bitrateFButton = radio("CBR", 2, ui_.videoOptionBox);
    ui_.bitrateAButton = radio("ABR", 3, ui_.videoOptionBox);
    ui_.bitrateInputField = new QLineEdit(ui_.videoOptionBox);
    ui_.bitrateInputField->setObjectName(QStringLiteral("bitrateInputField"));
    ui_.bitrateInputField->setFixedWidth(90);
    ui_.bitrateUnitLabel = label("kbps", ui_.videoOptionBox);
    rateRow->addWidget(ui_.bitrateVButton);
    rateRow->addWidget(ui_.bitrateFButton);
    rateRow->addWidget(ui_.bitrateAButton);
    rateRow->addWidget(ui_.bitrateInputField);
    // A negative space pulls "kbps" closer to its field than the row's spacing of 20 would.
    rateRow->addSpacing(-12);
    rateRow->addWidget(ui_.bitrateUnitLabel);
    rateRow->addStretch(1);
    video->addLayout(rateRow, row++, 1);
    video->setColumnStretch(1, 1);
    right->addWidget(ui_.videoOptionBox);

    // ---- audio box ----
    auto* audioHead = new QHBoxLayout();
    ui_.audioIcon = new QLabel(this);
    ui_.audioTitle = label("Audio", this);
    audioHead->addWidget(ui_.audioIcon);
    audioHead->addWidget(ui_.audioTitle, 1);
    right->addLayout(audioHead);
    ui_.audioOptionBox = new ExportBox(this);
    ui_.audioOptionBox->setObjectName(QStringLiteral("audioOptionBox"));
    ui_.audioOptionBox->setFillColor(NSColorFromHex(QStringLiteral("0x262626")));
    auto* audio = new QGridLayout(ui_.audioOptionBox);
    // The box is worded the other way round: ticked means the file gets no sound, so its state is
    // the opposite of the profile's isUsingAudio().
    ui_.audioExportButton = new ExpCheckButton(QString::fromUtf8("No audio"), ui_.audioOptionBox);
    audio->addWidget(ui_.audioExportButton, 0, 0, 1, 6);
    ui_.audioCodecTitleLabel = label("Encoder:", ui_.audioOptionBox);
    ui_.audioCodecList = combo(ui_.audioOptionBox);
    ui_.audioChannelTitleLabel = label("Channel:", ui_.audioOptionBox);
    ui_.audioChannelList = combo(ui_.audioOptionBox);
    ui_.audioSampleRateTitleLabel = label("Sample rate:", ui_.audioOptionBox);
    ui_.audioSamplerateList = combo(ui_.audioOptionBox);
    ui_.audioSampleRateUnitLabel = label("Hz", ui_.audioOptionBox);
    // Two names for one label. setupAudioBitRate changes its text to "Quality:" or "Level:" when
    // the codec has no bitrates, and sizeInputs reads the text back.
    ui_.audioBitrateTitleLabel = ui_.audioBitrateLabel = label("Bitrate:", ui_.audioOptionBox);
    ui_.audioBitrateList = combo(ui_.audioOptionBox);
    ui_.audioBitrateUnitLabel = label("kbps", ui_.audioOptionBox);
    audio->addWidget(ui_.audioCodecTitleLabel, 1, 0);
    audio->addWidget(ui_.audioCodecList, 1, 1);
    audio->addWidget(ui_.audioSampleRateTitleLabel, 1, 3);
    audio->addWidget(ui_.audioSamplerateList, 1, 4);
    audio->addWidget(ui_.audioSampleRateUnitLabel, 1, 5);
    audio->addWidget(ui_.audioChannelTitleLabel, 2, 0);
    audio->addWidget(ui_.audioChannelList, 2, 1);
    audio->addWidget(ui_.audioBitrateLabel, 2, 3);
    audio->addWidget(ui_.audioBitrateList, 2, 4);
    audio->addWidget(ui_.audioBitrateUnitLabel, 2, 5);
    audio->setColumnStretch(1, 1);
    audio->setColumnStretch(4, 1);
    // Column 2 holds no widget; it is the gap between the two halves of the audio box.
    audio->setColumnMinimumWidth(2, 12);
    right->addWidget(ui_.audioOptionBox);
    right->addStretch(1);

    // ---- bottom row ----
    auto* bottom = new QHBoxLayout();
    ui_.hardwareStateButton = new ExpCheckButton(QString::fromUtf8("Enable hardware acceleration"), this);
    ui_.hardwareLinkBtn = new QPushButton(QString::fromUtf8("Learn more"), this);
    ui_.hardwareLinkBtn->setFlat(true);
    ui_.hardwareLinkBtn->setObjectName(QStringLiteral("hardwareLinkBtn"));
    ui_.hardwareLinkBtn->setVisible(!guideLink_.isEmpty());  // a link only to a page
    ui_.resetButton = new QPushButton(QString::fromUtf8("Reset"), this);
    bottom->addWidget(ui_.hardwareStateButton);
    bottom->addWidget(ui_.hardwareLinkBtn);
    bottom->addStretch(1);
    bottom->addWidget(ui_.resetButton);
    root->addLayout(bottom);
    auto* progressRow = new QHBoxLayout();
    ui_.progressLabel = new QLabel(this);
    ui_.remaindLabel = new QLabel(this);
    progressRow->addWidget(ui_.progressLabel);
    progressRow->addWidget(ui_.remaindLabel);
    progressRow->addStretch(1);
    ui_.shutdownButton = new ExpCheckButton(QString::fromUtf8("Shut down the computer after export"), this);
    progressRow->addWidget(ui_.shutdownButton);
    root->addLayout(progressRow);
    auto* runRow = new QHBoxLayout();
    ui_.progressBar = new ExpProgressBar(this);
    ui_.progressBar->setObjectName(QStringLiteral("progressBar"));
    ui_.progressBar->setFixedHeight(8);
    ui_.startButton = new QPushButton(QString::fromUtf8("Start"), this);
    ui_.startButton->setObjectName(QStringLiteral("startButton"));
    // The tag says what the button does: 0 starts an export, 1 stops the running one.
    // onStartExportAction goes by it and not by the text, which is translated.
    ui_.startButton->setProperty("tag", 0);
    ui_.startButton->setMinimumWidth(110);
    runRow->addWidget(ui_.progressBar, 1);
    runRow->addWidget(ui_.startButton);
    root->addLayout(runRow);
    // Has to follow the last push button, because it changes only the buttons that exist by now.
    makeDefaultButton(ui_.startButton);
    resize(980, 620);

    // ---- actions ----
    connect(ui_.outputFolderButton, &QPushButton::clicked, this, [this] { onBrowseSaveFolderAction(); });
    // Qt emits activated for the user's choice and not for setCurrentIndex, so the setup functions
    // can fill the lists without setting off these actions. Where a filled value has to reach the
    // profile they call the action themselves.
    connect(ui_.outputFormatList, &QComboBox::activated, this, [this] { onFormatChangeAction(); });
    connect(ui_.resetButton, &QPushButton::clicked, this, [this] { onResetAction(); });
    connect(ui_.hardwareLinkBtn, &QPushButton::clicked, this, [this] { onCheckMoreAction(); });
    connect(ui_.qualityPresetList, &QComboBox::activated, this, [this] { onVideoQualityChangeAction(ui_.qualityPresetList); });
    for (QRadioButton* b : {ui_.qualityNormalButton, ui_.qualityBetterButton, ui_.qualityBestButton}) {
        // In the same way, clicked does not follow setChecked, so setting the buttons from code
        // does not come back here.
        connect(b, &QRadioButton::clicked, this, [this, b] { onVideoQualityChangeAction(b); });
    }
    connect(ui_.highQualityEngine, &QCheckBox::clicked, this, [this] { onHighQualityEngineAction(); });
    connect(ui_.videoCodecList, &QComboBox::activated, this, [this] { onVideoCodecChangeAction(); });
    connect(ui_.videoFPSList, &QComboBox::activated, this, [this] { onFrameRateChangeAction(); });
    for (QRadioButton* b : {ui_.bitrateVButton, ui_.bitrateFButton, ui_.bitrateAButton}) {
        connect(b, &QRadioButton::clicked, this, [this, b] { onBitRateTypeChangeAction(b); });
    }
    // Comes with Return or when the field loses the focus, so a half-typed number is not corrected
    // under the user's hands.
    connect(ui_.bitrateInputField, &QLineEdit::editingFinished, this, [this] { onBitRateValueChangeAction(); });
    connect(ui_.audioExportButton, &QCheckBox::clicked, this, [this] { onAudioOptionAction(); });
    connect(ui_.audioCodecList, &QComboBox::activated, this, [this] { onAudioCodecChangeAction(); });
    connect(ui_.audioSamplerateList, &QComboBox::activated, this, [this] { onAudioSampleRateChangeAction(); });
    connect(ui_.audioChannelList, &QComboBox::activated, this, [this] { onAudioChannelChangeAction(); });
    connect(ui_.audioBitrateList, &QComboBox::activated, this, [this] { onAudioBitRateChangeAction(); });
    connect(ui_.startButton, &QPushButton::clicked, this, [this] { onStartExportAction(); });
}

// Builds the window on the first call; later calls keep the controls and what was set in them.
void NewExportWndController::loadWindow() {
    if (loaded_) {
        return;
    }
    // done() also reads this flag, to know whether there is a hardware box whose state it can
    // save.
    loaded_ = true;
    buildWindow();
    windowDidLoad();
}

void NewExportWndController::windowDidLoad() {
    export_progress_ = 0.0;
    export_fps_ = 0.0;
    export_filesize_ = 0;
    curr_spacesize_ = 0;
    bitrateChanged_ = false;
    // The list's index is the quality less one, which setupQuality and onVideoQualityChangeAction
    // rely on.
    for (int q = 1; q <= 5; ++q) {
        ui_.qualityPresetList->addItem(QString::number(q));
    }
    MediaEncoderProfile* p = profile();
    ui_.highQualityEngine->setChecked(p != nullptr && p->isHighQualityEngine());
    ui_.progressBar->setMinValue(0.0);
    ui_.progressBar->setMaxValue(100.0);
    ui_.progressBar->setCurrValue(0.0);
    ui_.outResolutionLabel->setText(QString::asprintf("%.0fx%.0f", ExportSize_.width(), ExportSize_.height()));
    // While this is set, onFrameRateChangeAction leaves the profile's rate alone and
    // updateBitrateIfNeed does nothing, so filling the controls does not write over the rates the
    // profile came with.
    InitBehavior_ = true;
    // The folder comes before the name, since the proposed name depends on which files the folder
    // already holds.
    setupOutputFolder();
    // The format list is still empty at this point, so FileExt takes the extension from the
    // profile's format.
    setupOutputFilename();
    setupFormatList();
    // Selecting an entry from code sets off no action, so the first format is applied by hand;
    // this fills the remaining lists.
    onFormatChangeAction();
    onHighQualityEngineAction();
    // Comes after the first filling because a remembered format counts only if the list offers it;
    // it then runs the format change a second time.
    setUserdata(profileData_);
    // Has to come before the split below, which looks for the translated "(Lossless mode)" inside
    // the translated title.
    LocalizeControlsInView(this, true);
    // The engine check box's "(Lossless mode)" is set in a smaller type beside its title.
    const QString lossless = EXPORTWNDCONTROLLER_L("(Lossless mode)");
    QString engineTitle = ui_.highQualityEngine->text();
    // A translation whose title does not contain the phrase keeps its title whole, and the note
    // stays hidden.
    if (!lossless.isEmpty() && engineTitle.contains(lossless)) {
        engineTitle.remove(lossless);
        ui_.highQualityEngine->setText(engineTitle.trimmed());
        QFont smaller = ui_.highQualityEngineNote->font();
        smaller.setPointSize(11);
        ui_.highQualityEngineNote->setFont(smaller);
        ui_.highQualityEngineNote->setText(lossless);
        ui_.highQualityEngineNote->show();
    }
    // The tick follows the saved setting even where the box is disabled; startEncoding therefore
    // tests both before it asks for hardware.
    ui_.hardwareStateButton->setChecked(settingBool("EnableVideoEncodeAcceleration"));
    // From here on a change comes from the user and goes into the profile.
    InitBehavior_ = false;
}

// ---- output folder, name and format ----

void NewExportWndController::setupOutputFolder() {
    AppConfWrapper* conf = timeline_ != nullptr && timeline_->app() != nullptr ? timeline_->app()->appSetting() : nullptr;
    // Without settings the field stays empty, and an empty folder is refused when the export is
    // started.
    ui_.outputFolderField->setText(
        conf != nullptr ? conf->getConfigureValue(QStringLiteral("ProjectOutputPath"), AppConfWrapper::kString).toString()
                        : QString());
}

void NewExportWndController::setupOutputFilename() {
    const QString project = timeline_ != nullptr && timeline_->app() != nullptr ? timeline_->app()->projectName() : QString();
    ui_.outputFilenameField->setText(ProposeOutputName(project, ui_.outputFolderField->text(), FileExt(),
                                                       [](const fs::path& path) {
                                                           std::error_code ec;
                                                           // The form with an error code does not throw: a path
                                                           // that cannot be examined counts as free.
                                                           return fs::exists(path, ec);
                                                       }));
}

void NewExportWndController::onBrowseSaveFolderAction() {
    // The folder may be chosen after this call has returned, and the window may be gone by then,
    // so the callback holds a guarded pointer.
    QPointer<NewExportWndController> self(this);
    CurrentExportServices().chooseFolder(this, ui_.outputFolderField->text(), [self](const QString& path) {
        if (self == nullptr || path.isEmpty()) {
            return;
        }
        self->ui_.outputFolderField->setText(path);
        AppConfWrapper* conf = self->timeline_ != nullptr && self->timeline_->app() != nullptr
                                   ? self->timeline_->app()->appSetting()
                                   : nullptr;
        if (conf != nullptr) {
            // Saved at once and not with the export, so the folder is kept even if the window is
            // cancelled.
            conf->setConfigureValue(path, QStringLiteral("ProjectOutputPath"));
        }
        // Another folder may lie on another disk, so the free space is read again.
        self->setupGeneralInfo();
    });
}

int NewExportWndController::GetFileFormat() const {
    // Until the format list has a choice the profile's format stands in, and 0 when there is no
    // profile either. This makes FileExt usable before setupFormatList has run.
    if (ui_.outputFormatList == nullptr || ui_.outputFormatList->currentIndex() < 0) {
        MediaEncoderProfile* p = profile();
        return p != nullptr ? p->getOutputFmt() : 0;
    }
    return ui_.outputFormatList->currentData().toInt();
}

QString NewExportWndController::FileExt() const {
    const int format = GetFileFormat();
    return format == 4 ? QStringLiteral("gif") : GetOutputFileExtension(format);
}

void NewExportWndController::setupFormatList() {
    MediaEncoderProfile* p = profile();
    if (p == nullptr) {
        return;
    }
    // Format numbers below 5 stand for video files, with gif as 4, and those from 5 up for audio
    // files. The comparisons with 5 throughout this window rest on that split.
    const std::vector<int> offered = p->supportedVideoFormat();
    int wanted = p->getOutputFmt();
    // A profile format of the wrong kind gives way to the first offered one of the right kind:
    // wanted 7 with 0, 4 and 7 on offer becomes 0. If none is offered, `wanted` stays and the
    // lookup below decides.
    if (expType_ == kVideoOnly && wanted >= 5) {
        const auto first = std::find_if(offered.begin(), offered.end(), [](int f) { return f < 5; });
        if (first != offered.end()) {
            wanted = *first;
        }
        p->setUsingAudio(false);
    } else if (expType_ == kAudioOnly && wanted < 5) {
        const auto first = std::find_if(offered.begin(), offered.end(), [](int f) { return f >= 5; });
        if (first != offered.end()) {
            wanted = *first;
        }
        p->setUsingVideo(false);
    }
    ui_.outputFormatList->clear();
    for (int format : offered) {
        ui_.outputFormatList->addItem(GetOutputFormatName(format), format);
    }
    const int at = ui_.outputFormatList->findData(wanted);
    // A format that is not on offer falls back to the first entry.
    ui_.outputFormatList->setCurrentIndex(at >= 0 ? at : 0);
}

// The centre of the window's settings: hands the format to the profile, refills every dependent
// control from it and then sets which boxes are usable.
void NewExportWndController::onFormatChangeAction() {
    MediaEncoderProfile* p = profile();
    if (p == nullptr) {
        return;
    }
    const int format = GetFileFormat();
    // Comes first, because the setup calls below ask the profile for its lists and values with the
    // new format in force.
    p->setOutputFmt(format);
    // An audio format always carries its audio: switched on before the audio box is set.
    if (format >= 5 && format <= 10) {
        p->setUsingAudio(true);
    }
    // Read before the setup calls, which write into the profile as they go.
    const bool hasVideo = p->hasVideoStream();
    const bool hasAudio = p->hasAudioStream();
    const bool usingVideo = p->isUsingVideo();
    const bool usingAudio = p->isUsingAudio();
    updateHardwareButtonEnableState();
    setupQuality();
    setupVideoCodec();
    setupFrameRate();
    setupBitrate();
    setupAudioCodec();
    setupAudioChannels();
    setupAudioBitRate();
    setupSampleRate();
    setupGeneralInfo();
    ui_.outputFormatMessage->setText(FormatDescription(format));
    // Has to follow the setup calls: fillList enables each list it fills, and the box of an unused
    // stream would otherwise stay open to the user.
    setVideoState(hasVideo && usingVideo);
    // The "No audio" box: -1 hides it, 0 shows it unticked, 1 ticked. It appears for formats 0 to
    // 3 when there is sound; gif has none, and an audio file cannot do without it.
    int option = -1;
    if (format >= 0 && format <= 3 && hasAudio) {
        option = usingAudio ? 0 : 1;
    }
    setAudioState(hasAudio && usingAudio, option);
    checkResetButtonState();
    // A frame rate is shown during the run for formats 0 to 3, not for gif or audio files.
    neesShowFPS_ = format >= 0 && format <= 3;
}

// Takes over the format an earlier export saved through WriteExportUserConfig. Empty or unreadable
// data, or a format not on offer here, leaves the window as it is, and so does a window opened for
// video or audio alone.
void NewExportWndController::setUserdata(const QByteArray& data) {
    if (expType_ != kOrdinary || data.isEmpty()) {
        return;
    }
    const std::optional<int> format = ReadExportUserConfig(data);
    if (!format) {
        return;
    }
    const int at = ui_.outputFormatList->findData(*format);
    if (at < 0) {
        return;
    }
    if (MediaEncoderProfile* p = profile()) {
        p->setOutputFmtForce(*format);
    }
    ui_.outputFormatList->setCurrentIndex(at);
    // setCurrentIndex alone would change the list but not the profile or the other controls.
    onFormatChangeAction();
}

// ---- option boxes ----

void NewExportWndController::setVideoState(bool on) {
    ui_.videoIcon->setPixmap(BoxIcon(true, on));
    SetTextColor(ui_.videoTitle, on ? QStringLiteral("0xD9D9D9") : QStringLiteral("0xA9A9A9"));
    // Goes through the box's direct children. Widgets placed in nested rows are among them, since
    // each was created with the box as its parent; the layouts themselves fail the cast and are
    // skipped.
    for (QObject* child : ui_.videoOptionBox->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow() || widget->metaObject()->className() == QByteArray("QWidget")) {
            continue;
        }
        if (auto* text = qobject_cast<QLabel*>(widget)) {
            // Labels are recoloured instead of disabled, so their grey is the window's own.
            SetTextColor(text, on ? QStringLiteral("0x808080") : QStringLiteral("0x606060"));
        } else {
            widget->setEnabled(on);
        }
    }
    MediaEncoderProfile* p = profile();
    // The loop above has just enabled the field along with the rest, so its own rule is applied
    // afterwards: in mode 0 (VBR) there is no rate to type.
    ui_.bitrateInputField->setEnabled(on && p != nullptr && p->getOutputBitrateMode() != 0);
    if (on) {
        // The loop also enabled the quality and bitrate choices; this closes those again which the
        // high quality engine rules out.
        onHighQualityEngineAction();
    }
}

void NewExportWndController::setAudioState(bool on, int option) {
    ui_.audioIcon->setPixmap(BoxIcon(false, on));
    SetTextColor(ui_.audioTitle, on ? QStringLiteral("0xD9D9D9") : QStringLiteral("0xA9A9A9"));
    for (QObject* child : ui_.audioOptionBox->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow() || widget->metaObject()->className() == QByteArray("QWidget")) {
            continue;
        }
        if (auto* text = qobject_cast<QLabel*>(widget)) {
            SetTextColor(text, on ? QStringLiteral("0x808080") : QStringLiteral("0x606060"));
        } else {
            widget->setEnabled(on);
        }
    }
    // -1 means the format leaves no choice about sound, so the box is hidden rather than shown
    // disabled.
    if (option == -1) {
        ui_.audioExportButton->hide();
    } else {
        ui_.audioExportButton->show();
        // With the sound off, the loop above has disabled this box too. It has to stay usable, or
        // the user could not switch the sound on again.
        ui_.audioExportButton->setEnabled(true);
        ui_.audioExportButton->setChecked(option != 0);
    }
}

// Uses the boxes' ignore flag and leaves each control's own enabled state alone, so nothing has to
// be worked out again when the run ends.
void NewExportWndController::setOptionBoxEnable(bool enable) {
    for (ExportBox* box : {ui_.LeftOptionBox, ui_.videoOptionBox, ui_.audioOptionBox}) {
        box->setIgnoreEvent(!enable);
    }
}

// ---- summary ----

void NewExportWndController::setupGeneralInfo() {
    MediaEncoderProfile* p = profile();
    const double duration = p != nullptr ? p->duration() : 0.0;
    // Cut to whole milliseconds, not rounded: 12.3456 s counts as 12345 ms. Without a profile the
    // duration is 0.
    ui_.outDurationLabel->setText(
        QString::fromStdString(MsToTimeString(static_cast<int64_t>(std::trunc(duration * 1000.0)))));
    updateCodecInfo();
    const std::optional<int64_t> space = spaceReader_ ? spaceReader_(ui_.outputFolderField->text()) : std::nullopt;
    if (space) {
        curr_spacesize_ = *space;
        ui_.outDiskSpaceLabel->setText(FormatByteSize(*space));
    } else {
        // Unknown space counts as the largest number there is, so the space check lets the export
        // start instead of asking about a disk it knows nothing of.
        curr_spacesize_ = std::numeric_limits<int64_t>::max();
        ui_.outDiskSpaceLabel->setText(EXPORTWNDCONTROLLER_L("Unknown"));
    }
    if (FreeSpaceIsLow(curr_spacesize_)) {
        QPalette pal = ui_.outDiskSpaceLabel->palette();
        pal.setColor(QPalette::WindowText, QColor(Qt::red));
        ui_.outDiskSpaceLabel->setPalette(pal);
    } else {
        // Sets the normal colour back, since an earlier folder may have turned the label red.
        SetTextColor(ui_.outDiskSpaceLabel, QStringLiteral("0x666666"));
    }
    updateFileSize();
}

void NewExportWndController::updateCodecInfo() {
    // Goes by the enabled state, not by the profile: the list of an unused stream is disabled and
    // drops out of the text. Code that switches a box therefore has to do so before calling this.
    const QString videoPart = ui_.videoCodecList->isEnabled() ? ui_.videoCodecList->currentText() : QString();
    const QString audioPart = ui_.audioCodecList->isEnabled() ? ui_.audioCodecList->currentText() : QString();
    if (!videoPart.isEmpty() && !audioPart.isEmpty()) {
        ui_.outAudioCodecLabel->setText(QStringLiteral("%1 + %2").arg(videoPart, audioPart));
    } else {
        ui_.outAudioCodecLabel->setText(!videoPart.isEmpty() ? videoPart : audioPart);
    }
}

void NewExportWndController::updateFileSize() {
    MediaEncoderProfile* p = profile();
    if (p == nullptr) {
        return;
    }
    // One set of inputs yields two sizes: the estimate shown to the user, and a bound the file
    // cannot exceed, which alertCheckEnoughSpaceAndContine compares with the free space.
    ExportSizeInputs in = sizeInputs();
    in.measuredLosslessBytes = measuredLosslessBytes(in);
    export_filesize_ = EstimateExportSize(in);
    export_sizebound_ = ExportSizeBound(in);
    ui_.outFilesizeLabel->setText(FormatByteSize(export_filesize_));
}

// Only FLAC sound in use is measured; for other settings no value is returned and
// EstimateExportSize works from the remaining inputs. The estimator is made on first need and then
// kept.
std::optional<int64_t> NewExportWndController::measuredLosslessBytes(const ExportSizeInputs& in) {
    MediaEncoderProfile* p = profile();
    if (p == nullptr || !in.audioInUse || in.audioCodec != AUDIO_CODEC_FLAC) {
        return std::nullopt;
    }
    if (losslessEstimator_ == nullptr) {
        // The sound as the export wrapper took it: the window is modal over the project.
        losslessEstimator_ = std::make_unique<LosslessSizeEstimator>(
            timeline_, ExportSize_.toSize(), [this] { updateFileSize(); });
    }
    // Asked with the current settings on each call, so a new sample rate, channel choice or level
    // leads to a figure of its own.
    losslessEstimator_->request(LosslessProbeSettings{in.sampleRate, in.channels, p->getAudioCompressionLevel()});
    const std::optional<LosslessProbeResult> result = losslessEstimator_->result();
    // No result yet: the window shows the estimate for now, and the estimator's callback runs
    // updateFileSize again, which then finds the measured size here.
    if (!result) {
        return std::nullopt;
    }
    return result->fileBytes();
}

// False as well when no lossless sound has been asked about and there is no estimator.
bool NewExportWndController::sizeEstimatePending() const {
    return losslessEstimator_ != nullptr && losslessEstimator_->pending();
}

ExportSizeInputs NewExportWndController::sizeInputs() const {
    MediaEncoderProfile* p = profile();
    ExportSizeInputs in;
    if (p == nullptr) {
        // Without a profile the inputs keep their defaults.
        return in;
    }
    in.videoBitrate = p->isUsingVideo() ? p->getOutputBitrate() : 0;
    // The rate is held in modes 1 and 2 (CBR and ABR), and not while the high quality engine is
    // on.
    in.videoRateHeld = p->getOutputBitrateMode() != 0 && !p->isHighQualityEngine();
    in.audioInUse = p->isUsingAudio();
    // Tells bitrates from quality steps or levels by the label's text, which setupAudioBitRate
    // sets from the same key; both sides have to go through the same translation.
    in.audioListsBitrates = ui_.audioBitrateLabel->text() == EXPORTWNDCONTROLLER_L("Bitrate:");
    // The number as shown, so a bitrate comes in kbps: 192 and not 192000.
    in.audioValue = ui_.audioBitrateList->currentText().toInt();
    in.audioCodec = p->getOutputACodec();
    in.sampleRate = p->getAudioSampleRate();
    // The profile holds a channel layout, not a count: mono is 1 and every other layout is taken
    // as 2.
    in.channels = p->getAudioChannels() == kExportLayoutMono ? 1 : 2;
    in.quality = p->getOutputQuality();
    in.durationSeconds = p->duration();
    return in;
}

void NewExportWndController::checkResetButtonState() {
    MediaEncoderProfile* p = profile();
    // The Reset button appears only while the profile differs from its starting values, so each
    // action that changes a setting ends with this check.
    ui_.resetButton->setVisible(p != nullptr && p->isChanged());
}

void NewExportWndController::onResetAction() {
    MediaEncoderProfile* p = profile();
    if (p == nullptr) {
        return;
    }
    p->reset();
    // The profile is reset first, because refreshOptions only copies its values into the controls.
    refreshOptions();
    checkResetButtonState();
}

// Shows the profile's values after a reset. The lists are filled with `apply` off, so the values
// just read are not sent back through the change actions. Needs a profile, which onResetAction has
// checked.
void NewExportWndController::refreshOptions() {
    MediaEncoderProfile* p = profile();
    const int format = GetFileFormat();
    setupQuality();
    setupVideoCodec(false);
    setupFrameRate(false);
    setupBitrate();
    setupAudioCodec(false);
    setupAudioChannels(false);
    setupAudioBitRate(false);
    setupSampleRate(false);
    if (format >= 5 && format <= 10) {
        // The same rule as in onFormatChangeAction: an audio format keeps its sound, also after a
        // reset.
        p->setUsingAudio(true);
    }
    const bool hasAudio = p->hasAudioStream();
    int option = -1;
    if (format >= 0 && format <= 3 && hasAudio) {
        option = p->isUsingAudio() ? 0 : 1;
    }
    setAudioState(hasAudio && p->isUsingAudio(), option);
    setupGeneralInfo();
    ui_.highQualityEngine->setChecked(p->isHighQualityEngine());
    // Called without the Reset button's check, which onResetAction does last, when every control
    // is set.
    onHighQualityEngineActionHelper(false);
}

void NewExportWndController::setHardwareGuideLink(const QString& link) {
    guideLink_ = link;
    // May be called before the window is built; buildWindow then reads the stored link and shows
    // or hides the button itself.
    if (ui_.hardwareLinkBtn != nullptr) {
        ui_.hardwareLinkBtn->setVisible(!link.isEmpty());
    }
}

void NewExportWndController::onCheckMoreAction() {
    if (!guideLink_.isEmpty()) {
        CurrentExportServices().openGuideLink(guideLink_);
    }
}

// ---- option controls ----

void NewExportWndController::fillList(QComboBox* list, const std::vector<std::pair<QString, int>>& items, int current) {
    list->clear();
    if (items.empty()) {
        list->addItem(EXPORTWNDCONTROLLER_L("None"), -1);
        list->setEnabled(false);
        return;
    }
    for (const auto& [title, tag] : items) {
        list->addItem(title, tag);
    }
    const int at = list->findData(current);
    // A value that is not on offer gives way to the first entry: 44100 with 48000 and 32000 listed
    // selects 48000. Where the caller applies the list, its action then stores 48000 in the
    // profile.
    list->setCurrentIndex(at >= 0 ? at : 0);
    list->setEnabled(true);
}

void NewExportWndController::setupQuality() {
    MediaEncoderProfile* p = profile();
    if (p == nullptr) {
        return;
    }
    const int stored = p->getOutputQuality();
    // Brings a stored quality into 1 to 5: below 1 becomes the middle value 3, above 5 becomes 5.
    // A stored 0 thus shows preset 3 and "Better", and a 9 shows preset 5 and "Best".
    int q = stored < 1 ? 3 : (stored > 5 ? 5 : stored);
    ui_.qualityPresetList->setCurrentIndex(q - 1);
    // Five presets share three buttons: 1 and 2 are Normal, 3 is Better, 4 and 5 are Best.
    setupQualityButton(q <= 2 ? 0 : (q == 3 ? 1 : 2));
    if (q != stored) {
        // Written back only if it had to be corrected, so an intact profile is not touched.
        p->setOutputQuality(q);
    }
}

void NewExportWndController::setupQualityButton(int index) {
    ui_.qualityNormalButton->setChecked(index == 0);
    ui_.qualityBetterButton->setChecked(index == 1);
    ui_.qualityBestButton->setChecked(index == 2);
}

void NewExportWndController::onVideoQualityChangeAction(QObject* sender) {
    MediaEncoderProfile* p = profile();
    if (p == nullptr) {
        return;
    }
    int q = 5;
    if (sender == ui_.qualityPresetList) {
        q = ui_.qualityPresetList->currentText().toInt();
        setupQualityButton(q <= 2 ? 0 : (q == 3 ? 1 : 2));
    } else if (sender == ui_.qualityNormalButton || sender == ui_.qualityBetterButton || sender == ui_.qualityBestButton) {
        const int tag = sender->property("tag").toInt();
        // Normal, Better and Best (tags 1, 2, 3) set the qualities 2, 3 and 4. The tag is also the
        // right list index, since preset 3 stands at index 2. Presets 1 and 5 can be reached
        // through the list alone.
        q = tag + 1;
        setupQualityButton(tag - 1);
        ui_.qualityPresetList->setCurrentIndex(tag);
    }
    p->setOutputQuality(q);
    updateFileSize();
    // Follows setOutputQuality, because the profile derives its rate from the quality and the
    // field has to show the new one.
    updateBitrateIfNeed();
    checkResetButtonState();
}

void NewExportWndController::onHighQualityEngineAction() { onHighQualityEngineActionHelper(true); }

// Applies the engine box to the profile and to the choices it rules out. With `reset` false the
// Reset button is left to the caller.
void NewExportWndController::onHighQualityEngineActionHelper(bool reset) {
    MediaEncoderProfile* p = profile();
    if (p == nullptr) {
        return;
    }
    const bool engine = ui_.highQualityEngine->isChecked();
    p->setHighQualityEngine(engine);
    const bool videoFormat = GetFileFormat() < 5;
    if (engine) {
        // The engine works without a set rate: the mode goes to VBR, and setupBitRateButton then
        // closes CBR, ABR and the rate field.
        p->setOutputBiterateMode(0);
        setupBitRateButton(0);
    } else if (videoFormat) {
        // With the engine off, CBR and ABR can be chosen again; the mode itself stays where it
        // was.
        ui_.bitrateFButton->setEnabled(true);
        ui_.bitrateAButton->setEnabled(true);
    }
    updateFileSize();
    // The quality choices apply to a video format without the engine, so they close in the
    // lossless mode as well as for audio files.
    const bool quality = videoFormat && !engine;
    for (QWidget* w : {static_cast<QWidget*>(ui_.qualityNormalButton), static_cast<QWidget*>(ui_.qualityBetterButton),
                       static_cast<QWidget*>(ui_.qualityBestButton), static_cast<QWidget*>(ui_.qualityPresetList)}) {
        w->setEnabled(quality);
    }
    if (reset) {
        checkResetButtonState();
    }
}

// With `apply` set, the selected codec goes through the change action into the profile, also when
// fillList had to fall back to the first entry. An empty list shows "None" and leaves the profile
// alone.
void NewExportWndController::setupVideoCodec(bool apply) {
    MediaEncoderProfile* p = profile();
    std::vector<std::pair<QString, int>> items;
    for (int codec : p->supportedVideoCodec()) {
        items.emplace_back(GetVideoCodecName(codec), codec);
    }
    fillList(ui_.videoCodecList, items, p->getOutputVCodec());
    if (apply && !items.empty()) {
        onVideoCodecChangeAction();
    }
}

void NewExportWndController::onVideoCodecChangeAction() {
    MediaEncoderProfile* p = profile();
    const int codec = ui_.videoCodecList->currentData().toInt();
    if (p == nullptr || codec < 0) {
        return;
    }
    p->setOutputVCodec(codec);
    updateCodecInfo();
    // The rate comes before the size, because the estimate reads the rate from the profile.
    updateBitrateIfNeed();
    updateFileSize();
    checkResetButtonState();
    // Asked again, since whether hardware can be used may depend on the codec.
    updateHardwareButtonEnableState();
}

void NewExportWndController::setupFrameRate(bool apply) {
    MediaEncoderProfile* p = profile();
    // The exact fractions are kept beside the list, whose texts are rounded: 30000/1001 shows as
    // 29.97, and the row's index leads back to the fraction.
    frameRateArray_ = p->supportedFramerate();
    const VideoFPS current = p->getFrameRate();
    ui_.videoFPSList->clear();
    int selected = 0;
    for (size_t i = 0; i < frameRateArray_.size(); ++i) {
        const VideoFPS& rate = frameRateArray_[i];
        ui_.videoFPSList->addItem(QString::asprintf("%g", rate.den != 0 ? static_cast<double>(rate.num) / rate.den : 0.0),
                                  static_cast<int>(i));
        // Numerator and denominator both have to match, so 60/2 does not select a listed 30/1.
        // Without a match the first row is selected.
        if (rate.num == current.num && rate.den == current.den) {
            selected = static_cast<int>(i);
        }
    }
    if (frameRateArray_.empty()) {
        ui_.videoFPSList->addItem(EXPORTWNDCONTROLLER_L("None"), -1);
        ui_.videoFPSList->setEnabled(false);
        return;
    }
    ui_.videoFPSList->setEnabled(true);
    ui_.videoFPSList->setCurrentIndex(selected);
    if (apply) {
        onFrameRateChangeAction();
    }
}

void NewExportWndController::onFrameRateChangeAction() {
    MediaEncoderProfile* p = profile();
    const int at = ui_.videoFPSList->currentIndex();
    // The "None" row is index 0 of an empty array, so this test turns it away too.
    if (p == nullptr || at < 0 || at >= static_cast<int>(frameRateArray_.size())) {
        return;
    }
    // While the window is being filled, the profile's own rate stands, even if the list could only
    // show another one.
    if (!InitBehavior_) {
        p->setOutputFrameRate(frameRateArray_[static_cast<size_t>(at)]);
    }
    updateBitrateIfNeed();
    updateFileSize();
    checkResetButtonState();
}

void NewExportWndController::setupBitrate() {
    MediaEncoderProfile* p = profile();
    setupBitRateButton(p->getOutputBitrateMode());
    // The profile counts in bits per second and the field in kbps: 2500000 shows as 2500, and a
    // remainder below 1000 is dropped.
    ui_.bitrateInputField->setText(QString::number(getBitrate() / 1000));
}

void NewExportWndController::setupBitRateButton(int mode) {
    ui_.bitrateVButton->setChecked(mode == 0);
    ui_.bitrateFButton->setChecked(mode == 1);
    ui_.bitrateAButton->setChecked(mode == 2);
    // In a video format the engine box decides over CBR and ABR, and the field opens for those two
    // modes. An audio file has no video rate, so the three buttons close.
    if (GetFileFormat() < 5) {
        const bool engineOff = !ui_.highQualityEngine->isChecked();
        ui_.bitrateFButton->setEnabled(engineOff);
        ui_.bitrateAButton->setEnabled(engineOff);
        ui_.bitrateInputField->setEnabled(mode != 0);
    } else {
        ui_.bitrateVButton->setEnabled(false);
        ui_.bitrateFButton->setEnabled(false);
        ui_.bitrateAButton->setEnabled(false);
    }
}

void NewExportWndController::onBitRateTypeChangeAction(QRadioButton* sender) {
    MediaEncoderProfile* p = profile();
    if (p == nullptr || sender == nullptr) {
        return;
    }
    const int mode = sender->property("tag").toInt() - 1;
    setupBitRateButton(mode);
    // The mode goes into the profile before updateBitrateIfNeed asks it for a rate.
    p->setOutputBiterateMode(mode);
    updateBitrateIfNeed();
    updateFileSize();
    checkResetButtonState();
}

void NewExportWndController::onBitRateValueChangeAction() {
    MediaEncoderProfile* p = profile();
    if (p == nullptr) {
        return;
    }
    const long long typed = LeadingInteger(ui_.bitrateInputField->text());
    // Limits the rate to 1 to 500000 kbps: "abc" becomes 1 and "900000" becomes 500000. The upper
    // end also keeps the product with 1000 below at 500000000, within an int.
    const int value = static_cast<int>(std::clamp<long long>(typed, 1, 500000));
    const QString text = QString::asprintf("%d", value);
    if (ui_.bitrateInputField->text() != text) {
        ui_.bitrateInputField->setText(text);
    }
    // From now on the typed rate holds: updateBitrateIfNeed puts it back into the profile instead
    // of showing a derived one.
    bitrateChanged_ = true;
    p->setOutputBiterate(value * 1000);
    updateFileSize();
    checkResetButtonState();
}

int64_t NewExportWndController::getBitrate() const {
    MediaEncoderProfile* p = profile();
    return p != nullptr ? p->getOutputBitrate() : 0;
}

// Called after each change from which the profile may derive a new rate. A typed rate is written
// back, an untouched field takes over the profile's rate, and while the window is being filled
// nothing happens.
void NewExportWndController::updateBitrateIfNeed() {
    MediaEncoderProfile* p = profile();
    if (bitrateChanged_ && !InitBehavior_) {
        // The profile derives a new rate from quality, codec and frame rate: the typed one stays.
        p->setOutputBiterate(static_cast<int>(LeadingInteger(ui_.bitrateInputField->text()) * 1000));
        return;
    }
    if (bitrateChanged_ || InitBehavior_) {
        return;
    }
    const int64_t b = getBitrate();
    // Nothing was typed, so the field follows the profile and the user sees the rate that goes
    // with the new settings.
    ui_.bitrateInputField->setText(QString::number(b / 1000));
    p->setOutputBiterate(static_cast<int>(b));
}

void NewExportWndController::onAudioOptionAction() {
    MediaEncoderProfile* p = profile();
    if (p == nullptr) {
        return;
    }
    const bool checked = ui_.audioExportButton->isChecked();
    // The controls follow only if the profile accepts the switch.
    if (p->setUsingAudio(!checked)) {
        // Comes before updateCodecInfo, which reads from the lists' enabled state whether there is
        // sound to name.
        setAudioState(!checked, checked ? 1 : 0);
        updateCodecInfo();
        updateFileSize();
    }
    checkResetButtonState();
}

void NewExportWndController::setupAudioCodec(bool apply) {
    MediaEncoderProfile* p = profile();
    std::vector<std::pair<QString, int>> items;
    for (int codec : p->supporteAudioCodec()) {
        items.emplace_back(GetAudioCodecName(codec), codec);
    }
    fillList(ui_.audioCodecList, items, p->getOutputACodec());
    if (apply && !items.empty()) {
        onAudioCodecChangeAction();
    }
}

void NewExportWndController::onAudioCodecChangeAction() {
    MediaEncoderProfile* p = profile();
    const int codec = ui_.audioCodecList->currentData().toInt();
    if (p == nullptr || codec < 0) {
        return;
    }
    // The codec is stored first, because the sample rates, channels and bitrates refilled below
    // are those the profile offers for it.
    p->setOutputACodec(codec);
    setupSampleRate(true);
    updateCodecInfo();
    setupAudioChannels();
    setupAudioBitRate(true);
    updateFileSize();
    checkResetButtonState();
}

void NewExportWndController::setupSampleRate(bool apply) {
    MediaEncoderProfile* p = profile();
    std::vector<std::pair<QString, int>> items;
    for (int rate : p->supportedAudioSampleRate()) {
        items.emplace_back(QString::asprintf("%d", rate), rate);
    }
    fillList(ui_.audioSamplerateList, items, p->getAudioSampleRate());
    if (apply && !items.empty()) {
        onAudioSampleRateChangeAction();
    }
}

void NewExportWndController::onAudioSampleRateChangeAction() {
    MediaEncoderProfile* p = profile();
    if (p == nullptr || ui_.audioSamplerateList->currentData().toInt() < 0) {
        return;
    }
    // The text can be read as the value because a rate is listed as its plain number.
    p->setAudioSampleRate(ui_.audioSamplerateList->currentText().toInt());
    updateFileSize();
    checkResetButtonState();
}

void NewExportWndController::setupAudioChannels(bool apply) {
    MediaEncoderProfile* p = profile();
    std::vector<std::pair<QString, int>> items;
    for (const AudioChannelWrapper& channel : p->supportedAudioChannels()) {
        // The entry's value is the channel layout that sizeInputs compares with the one for mono,
        // not the number of channels.
        items.emplace_back(channel.name(), channel.channel());
    }
    fillList(ui_.audioChannelList, items, p->getAudioChannels());
    if (apply && !items.empty()) {
        onAudioChannelChangeAction();
    }
}

void NewExportWndController::onAudioChannelChangeAction() {
    MediaEncoderProfile* p = profile();
    if (p == nullptr || ui_.audioChannelList->currentData().toInt() < 0) {
        return;
    }
    p->setAudioChannels(ui_.audioChannelList->currentData().toInt());
    updateFileSize();
    checkResetButtonState();
}

// One list serves three settings: bitrates if the codec has them, else quality steps, else
// compression levels. The kind (1, 2 or 3) is kept in the list's "tag", so that
// onAudioBitRateChangeAction knows which value to store.
void NewExportWndController::setupAudioBitRate(bool apply) {
    MediaEncoderProfile* p = profile();
    std::vector<int> values = p->supportedAudioBitRate();
    int kind = 1;
    int current = p->getAudioBitRate();
    if (values.empty()) {
        values = p->supportedAudioQuality();
        kind = 2;
        current = p->getAudioQuality();
    }
    if (values.empty()) {
        values = p->supportedAudioCompressionLevels();
        kind = 3;
        current = p->getAudioCompressionLevel();
    }
    if (values.empty()) {
        ui_.audioBitrateLabel->hide();
        ui_.audioBitrateUnitLabel->hide();
        ui_.audioBitrateList->hide();
        // With nothing to choose the kind is 0, and the change action then leaves the profile
        // alone.
        ui_.audioBitrateList->setProperty("tag", 0);
        return;
    }
    ui_.audioBitrateLabel->show();
    ui_.audioBitrateList->show();
    // The title is more than a caption: sizeInputs compares it with "Bitrate:" to learn what the
    // number means.
    ui_.audioBitrateLabel->setText(kind == 1 ? EXPORTWNDCONTROLLER_L("Bitrate:") : (kind == 2 ? EXPORTWNDCONTROLLER_L("Quality:") : EXPORTWNDCONTROLLER_L("Level:")));
    ui_.audioBitrateUnitLabel->setVisible(kind == 1);
    ui_.audioBitrateList->setProperty("tag", kind);
    std::vector<std::pair<QString, int>> items;
    for (int v : values) {
        // A bitrate shows in kbps while the entry keeps the full value: 192000 reads "192". The
        // current value is looked up among the full ones.
        items.emplace_back(QString::asprintf("%d", kind == 1 ? v / 1000 : v), v);
    }
    fillList(ui_.audioBitrateList, items, current);
    if (apply) {
        onAudioBitRateChangeAction();
    }
}

void NewExportWndController::onAudioBitRateChangeAction() {
    MediaEncoderProfile* p = profile();
    const int kind = ui_.audioBitrateList->property("tag").toInt();
    if (p == nullptr || kind == 0) {
        return;
    }
    const int n = ui_.audioBitrateList->currentText().toInt();
    if (kind == 1) {
        // Turns the shown kbps back into bits per second: 192 is stored as 192000. Quality steps
        // and levels are stored as shown.
        p->setAudioBitRate(n * 1000);
    } else if (kind == 2) {
        p->setAudioQuality(n);
    } else {
        p->setAudioCompressionLevel(n);
    }
    updateFileSize();
    checkResetButtonState();
}

void NewExportWndController::updateHardwareButtonEnableState() {
    MediaEncoderProfile* p = profile();
    // The enabled state has a say in the run as well: startEncoding does not ask for hardware
    // while this box is disabled.
    ui_.hardwareStateButton->setEnabled(p != nullptr && p->hardwareSupported());
}

// ---- the run ----

bool NewExportWndController::checkOutputFilename(const QString& name, bool showAlert) {
    const OutputNameCheck check = CheckOutputName(name, FileExt(), kExportWndControllerNameMaxChars);
    if (check == OutputNameCheck::Ok) {
        return true;
    }
    if (showAlert && check == OutputNameCheck::TooLong) {
        alertMessage(EXPORTWNDCONTROLLER_L("The file name you specified too long, please make file name shorter"), QString());
    } else if (showAlert && check == OutputNameCheck::Invalid) {
        alertMessage(EXPORTWNDCONTROLLER_L("The file name is not valid."), QString());
    }
    return false;
}

void NewExportWndController::alertMessage(const QString& message, const QString& informative) {
    ShowExportMessage(this, message, informative);
}

bool NewExportWndController::alertCheckEnoughSpaceAndContine() {
    // The check takes the settings as they are now, and a size the file cannot exceed: a shown
    // estimate below the file would let a full disk end the export.
    updateFileSize();
    // Space exactly equal to the bound does not count as enough and leads to the question.
    if (export_sizebound_ < curr_spacesize_) {
        return true;
    }
    CNAlert alert(this);
    alert.setMessageText(EXPORTWNDCONTROLLER_L("No enough disk space!"));
    alert.setInformativeText(EXPORTWNDCONTROLLER_L("It seems there is no enough space remaining on the disk."));
    alert.addButtonWithTitle(EXPORTWNDCONTROLLER_L("Continue"));
    alert.addButtonWithTitle(EXPORTWNDCONTROLLER_L("Cancel"));
    // The user may go on all the same; "Cancel" ends the start.
    return CurrentExportServices().runModal(alert) == 1000;
}

bool NewExportWndController::alertBeforeReplace() { return AskToReplaceExportFile(this); }

// stopAlert_ points at the question while it is up, which is how encodingFinish notices that a run
// has ended underneath it.
bool NewExportWndController::alertBeforeStop() { return AskToStopExport(this, stopAlert_, encoder_.get()); }

void NewExportWndController::alertWhenError(const QString& videoMessage, const QString& audioMessage) {
    ShowExportError(this, videoMessage, audioMessage);
}

// One button for both directions: stops a running export after asking, or checks name, folder,
// space and an existing file in that order and then starts one. Each failed check or refusal
// returns with the window ready for another try.
void NewExportWndController::onStartExportAction() {
    if (timeline_ == nullptr || encoder_ == nullptr) {
        return;
    }
    if (ui_.startButton->property("tag").toInt() == 1) {
        if (alertBeforeStop()) {
            // Set before the encoder is told to stop, so the finish report is judged as a wanted
            // stop and not as a failure.
            endReason_ = kStoppedByButton;
            encoder_->stopEncoding();
            // Stays disabled until the finish report has come and encoderFinishedResetUI opens it,
            // so a second stop cannot be asked for.
            ui_.startButton->setEnabled(false);
            shutdownRefreshTimer();
        }
        return;
    }
    if (ui_.bitrateInputField->isEnabled()) {
        // Takes over a rate still being typed, limits included, before the size is estimated and
        // the run begins.
        onBitRateValueChangeAction();
    }
    if (QWidget* focus = focusWidget()) {
        // Ends any edit still open, so the fields are read in their final state.
        focus->clearFocus();
    }
    const QString name = ui_.outputFilenameField->text().trimmed();
    const QString folder = ui_.outputFolderField->text();
    // An empty name returns without a message; the other refusals explain themselves.
    if (name.isEmpty() || !checkOutputFilename(name, true)) {
        return;
    }
    // The folder is made with its missing parents; an empty field names no folder.
    const fs::path dir = AbsoluteFolder(folder);
    std::error_code ec;
    bool folderReady = !folder.trimmed().isEmpty() && fs::is_directory(dir, ec);
    if (!folderReady && !folder.trimmed().isEmpty()) {
        fs::create_directories(dir, ec);
        // Looks at the folder again instead of using the result of create_directories, which is
        // false also when the folder was already there.
        folderReady = fs::is_directory(dir, ec);
    }
    if (!folderReady) {
        // Created on the heap because the sheet stays up after this function has returned.
        auto* sheet = new CNAlert(this);
        sheet->setMessageText(EXPORTWNDCONTROLLER_L("The output folder does not exist."));
        sheet->setInformativeText(EXPORTWNDCONTROLLER_L("The destination folder does not exist, Please select output folder."));
        CurrentExportServices().beginSheet(sheet, this);
        return;
    }
    // Yields no path if the name cannot be placed in the folder; the run is then refused as with a
    // bad name.
    const std::optional<fs::path> file = OutputPathIn(folder, name, FileExt());
    if (!file) {
        alertMessage(EXPORTWNDCONTROLLER_L("The file name is not valid."), QString());
        return;
    }
    if (!alertCheckEnoughSpaceAndContine()) {
        return;
    }
    // The replace question comes only if the file exists, and last, so nobody is asked about a
    // file whose export would then be refused for another reason.
    if (fs::exists(*file, ec) && !alertBeforeReplace()) {
        return;
    }
    startEncoding();
    // Closed until encodingStart turns the button into "Stop", so that a second click cannot start
    // a second run.
    ui_.startButton->setEnabled(false);
}

// Sets the run up afresh, hands the output and the hardware wish to the profile and starts the
// encoder. Expects onStartExportAction's checks to have been passed.
void NewExportWndController::startEncoding() {
    // Clears the progress of an earlier run; encodingProcess would otherwise not recognise the
    // first report of this one.
    shutdownRefreshTimer();
    // Stays like this when the run ends by itself; only a confirmed stop changes it.
    endReason_ = kStarted;
    // Applies to this run alone, whereas outputFileURLs_ goes on collecting files over all the
    // runs of the window.
    lastRunRecorded_ = false;
    MediaEncoderProfile* p = profile();
    // Made absolute by the same function the folder check used, so the encoder writes to the
    // folder that was checked.
    p->setOutputDir(QString::fromStdString(AbsoluteFolder(ui_.outputFolderField->text()).string()));
    p->setOutputName(ui_.outputFilenameField->text().trimmed());
    const int codec = ui_.videoCodecList->currentData().toInt();
    // A box the profile disabled (no hardware encoder) does not ask for one.
    const bool hardware = ui_.hardwareStateButton->isEnabled() && ui_.hardwareStateButton->isChecked();
    // Hardware is asked for with codecs 0 and 1 alone. A disabled codec list with "None" carries
    // -1 and so asks for none.
    p->setHardwareAccel((codec == 0 || codec == 1) && hardware ? 1 : 0);
    // Taken in UTC, so a change of the local clock's offset during a long export does not upset
    // the elapsed time.
    startConvertDate_ = QDateTime::currentDateTimeUtc();
    if (exportWillStartBlock_) {
        exportWillStartBlock_();
    }
    // Locked before the encoder starts, so the settings cannot change under a run.
    setOptionBoxEnable(false);
    encoder_->startEncoding();
}

void NewExportWndController::encodingStart(MediaEncoderWrapper* /*encoder*/) {
    // This box lies outside the three option boxes, so setOptionBoxEnable does not cover it.
    ui_.hardwareStateButton->setEnabled(false);
    ui_.startButton->setEnabled(true);
    ui_.startButton->setText(EXPORTWNDCONTROLLER_L("Stop"));
    ui_.startButton->setProperty("tag", 1);
    encodingProcess(encoder_.get(), 0.0, 0.0);
    if (!exportRefreshTimer_->isActive()) {
        exportRefreshTimer_->start();
        // Draws the first texts at once instead of leaving the labels empty until the first tick.
        encodingProcessTimerRefreshCallback();
    }
}

void NewExportWndController::encodingProcess(MediaEncoderWrapper* /*encoder*/, double progress, double fps) {
    // The texts follow on the next tick of the refresh timer, except for the first progress of a
    // run: the window does not go on reading 0.00 % once the engine has reported.
    const bool firstProgress = !(export_progress_ > 0.0) && progress > 0.0;
    export_progress_ = progress;
    export_fps_ = fps;
    if (firstProgress && exportRefreshTimer_->isActive()) {
        encodingProcessTimerRefreshCallback();
    }
}

bool NewExportWndController::progressTimerRunning() const { return exportRefreshTimer_->isActive(); }

void NewExportWndController::encodingProcessTimerRefreshCallback() {
    // Milliseconds since startEncoding as seconds: 2500 ms gives 2.5. ExportProgressDisplay works
    // out the shown percentage and the time left from this and the progress.
    const double elapsed = static_cast<double>(startConvertDate_.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
    const ExportProgressShown shown = ExportProgressDisplay(export_progress_, elapsed);
    ui_.progressBar->setCurrentValue(shown.percent);
    // The translated text has to contain the placeholder exactly as written here; it is replaced
    // by the finished number, 12.5 giving "12.50%". A translation without it would show no figure.
    ui_.progressLabel->setText(EXPORTWNDCONTROLLER_L("Progress: %0.2f%%").replace(QStringLiteral("%0.2f%%"),
                                                               QString::asprintf("%0.2f%%", shown.percent)));
    QString remain = EXPORTWNDCONTROLLER_L("Remain:") + ExportRemainingText(shown);
    if (neesShowFPS_) {
        remain += QString::asprintf(", FPS:%.02f", export_fps_);
    }
    ui_.remaindLabel->setText(remain);
}

// Stops the drawing and sets the numbers to 0 in one step, which lets the next run recognise its
// first progress.
void NewExportWndController::shutdownRefreshTimer() {
    exportRefreshTimer_->stop();
    export_progress_ = 0.0;
    export_fps_ = 0.0;
}

// Ends a run in every case: clears the display, remembers the format, plays the sound if wanted,
// judges the outcome and passes it on according to whether the stop question is still open.
void NewExportWndController::encodingFinish(MediaEncoderWrapper* /*encoder*/, bool videoOk, const QString& videoMessage,
                                            bool audioOk, const QString& audioMessage) {
    // Comes first, so that no tick writes progress texts over the labels cleared below.
    shutdownRefreshTimer();
    if (exportDidEndBlock_) {
        exportDidEndBlock_();
    }
    const bool sound = settingBool("GeneralPlayNotificationSound");
    ui_.progressLabel->clear();
    ui_.remaindLabel->clear();
    ui_.progressBar->setCurrentValue(0.0);
    if (MediaEncoderProfile* p = profile()) {
        // Keeps the chosen format in the form setUserdata reads.
        profileData_ = WriteExportUserConfig(p->getOutputFmt());
    }
    if (sound) {
        CurrentExportServices().playFinishSound();
    }
    // Tells JudgeExportFinish that the run was meant to end early, so an incomplete result need
    // not count as a failure.
    const bool stopRequested = endReason_ == kStoppedByButton || endReason_ == kStoppedByClosing;
    const ExportOutcome outcome = JudgeExportFinish(stopRequested, videoOk, videoMessage, audioOk, audioMessage);
    const bool failed = outcome == ExportOutcome::Failure;
    if (stopAlert_ != nullptr) {
        QPointer<NewExportWndController> self(this);
        // The question is still running its own event loop, so the handling waits for the next
        // turn and this report returns first. The lambda copies the messages, since the references
        // may be gone by then.
        QTimer::singleShot(0, this, [self, videoMessage, audioMessage, failed] {
            if (self != nullptr) {
                self->encoderFinishedWithStopAlert(videoMessage, audioMessage, failed);
            }
        });
    } else {
        encoderFinishedWithoutStopAlert(videoMessage, audioMessage, failed);
    }
}

void NewExportWndController::recordOutputFile() {
    MediaEncoderProfile* p = profile();
    if (p == nullptr) {
        return;
    }
    // Built from the folder and name handed over at the start, not from the fields.
    const std::optional<fs::path> file = OutputPathIn(p->getOutputDir(), p->getOutputName(), FileExt());
    if (file) {
        outputFileURLs_.append(QString::fromStdString(file->string()));
        // Tells showWindow that the last run really left a file, which it requires before shutting
        // the computer down.
        lastRunRecorded_ = true;
    }
}

void NewExportWndController::encoderFinishedWithStopAlert(const QString& videoMessage, const QString& audioMessage,
                                                          bool failed) {
    // The open question is dealt with first, as there is no longer a run it could stop.
    CNAlertSelectCancelButton(stopAlert_);
    if (failed) {
        alertWhenError(videoMessage, audioMessage);
    } else if (endReason_ == kStarted) {
        recordOutputFile();
    }
    // The window stays open on this path, also after a finished export: the user was just
    // answering a question in it and can go on from there.
    encoderFinishedResetUI();
}

// Four endings: a failure shows its messages and keeps the window for another try; a finished run
// records its file and closes as accepted; a stop by closing closes as rejected; a stop by the
// button just makes the window ready again.
void NewExportWndController::encoderFinishedWithoutStopAlert(const QString& videoMessage, const QString& audioMessage,
                                                             bool failed) {
    if (failed) {
        alertWhenError(videoMessage, audioMessage);
        encoderFinishedResetUI();
    } else if (endReason_ == kStarted) {
        // Recorded before the window closes, because showWindow reads the list as soon as the
        // modal run returns.
        recordOutputFile();
        closeWithoutAsking(QDialog::Accepted);
    } else if (endReason_ == kStoppedByClosing) {
        closeWithoutAsking(QDialog::Rejected);
    } else {
        encoderFinishedResetUI();
    }
}

// Undoes what startEncoding and encodingStart changed, so the next click starts an export again.
void NewExportWndController::encoderFinishedResetUI() {
    ui_.startButton->setEnabled(true);
    ui_.startButton->setText(EXPORTWNDCONTROLLER_L("Start"));
    ui_.startButton->setProperty("tag", 0);
    setOptionBoxEnable(true);
    // encodingStart disabled the box outright; whether it opens again is for the profile to say.
    updateHardwareButtonEnableState();
}

// ---- closing ----

bool NewExportWndController::windowShouldClose() {
    // The reason is noted before the encoder is stopped. The answer for now is still no:
    // encodingFinish sees kStoppedByClosing and closes the window itself.
    return mayCloseDuringExport(encoder_.get(), stopAlert_, [this] {
        endReason_ = kStoppedByClosing;
        ui_.startButton->setEnabled(false);
    });
}

// Accepting, cancelling and closing all end in done(), so saving the hardware choice here covers
// each of them.
void NewExportWndController::done(int result) {
    // Without a loaded window there is no box to read.
    if (loaded_) {
        setSetting("EnableVideoEncodeAcceleration", ui_.hardwareStateButton->isChecked() ? 1.0 : 0.0);
    }
    QDialog::done(result);
}

// Runs the window from start to end and returns after it has closed. The encoder is released on
// the way out, so the window needs a new setupWithExportSize before it can export again.
void NewExportWndController::showWindow() {
    loadWindow();
    // Has to follow loadWindow, which gives the window its controls and size.
    FitWindowToScreen(this);
    beginModalRun();
    CurrentModalRunner().runModal(*this);
    // Reports queued before the release still reach the window.
    releaseEncoder(encoder_, true);
    // After a stopped last run neither the files are shown nor the computer shut down, even if an
    // earlier run in this window wrote one.
    if (endReason_ == kStarted) {
        if (isNeedOpenFile() && !outputFileURLs_.isEmpty()) {
            // Shows the files of all the runs made while the window was open.
            CurrentExportServices().revealFiles(outputFileURLs_);
        }
        // Only after an export that wrote its file.
        if (ui_.shutdownButton->isChecked() && lastRunRecorded_) {
            CurrentExportServices().shutDown();
        }
    }
}
