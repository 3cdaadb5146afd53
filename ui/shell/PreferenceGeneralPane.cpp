/*
 * Shows the general settings and writes each change to its store as soon as the user makes it.
 * Control clicks and choices meet in one handler that picks the setting by the sending widget,
 * while the minutes field reports through its delegate call. The language goes to the user
 * defaults and the other settings to the configuration. Clearing the cache runs on a worker
 * thread, and a busy state blocks a second run until a timer has ended it. Controls must be built
 * first, then the language list filled and the stored values loaded.
 */
#include "shell/PreferenceGeneralPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "bridge/AppConfWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/AppInfo.h"
#include "controls/ElidingComboBox.h"
#include "platform/AppFolders.h"
#include "util/DNLogger.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"
#include "util/UiLanguage.h"

namespace {

// The position in this array is the number stored for the update frequency, so reordering or
// inserting titles would change the meaning of values already saved.
const char* const kFrequencyTitles[] = {"Always", "Once a day", "Once a week", "Once a month"};
constexpr int kClearPauseMs = 1000;  // the pause after the clearing, so the spinning is seen
constexpr int kStopDelayMs = 1500;   // then the indicator spins this much longer

// The first x past the widget: x 300 and width 64 give 364, so a gap of 8 puts the next control at
// 372.
int PreferenceGeneralPaneRightEdge(const QWidget* widget) { return widget->x() + widget->width(); }

}  // namespace

// Colours the title by the current check state, so it has to be called again after each change of
// that state. Both palette roles are set because styles differ in which one they use for the text.
void SetCheckTitleColor(QCheckBox* box) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, PreferenceTitleColor(box->isChecked()));
    palette.setColor(QPalette::ButtonText, PreferenceTitleColor(box->isChecked()));
    box->setPalette(palette);
}

void SetLabelColor(QLabel* label, bool on) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PreferenceTitleColor(on));
    label->setPalette(palette);
}

// Deletes the contents of `folder` only if it proves to be the folder named by `expected`;
// otherwise it deletes nothing, logs the reason, copies it to `refusal` when that is not null, and
// returns false. It touches no widgets, which lets onClearCacheData run it on a worker thread.
bool ClearCacheFolder(const QString& folder, const QString& expected, QString* refusal) {
    auto refuse = [&](const QString& why) {
        if (refusal != nullptr) {
            *refusal = why;
        }
        DNRoughLog("cache folder not cleared: %s", why.toUtf8().constData());
        return false;
    };
    if (folder.isEmpty() || expected.isEmpty()) {
        return refuse(QStringLiteral("no folder"));
    }
    const QFileInfo info(folder);
    // Resolves links and ".." parts, so the comparisons below see the real location. It is empty
    // when the folder does not exist, which the next check refuses.
    const QString canonical = info.canonicalFilePath();
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    // The root and the home folder are refused whatever `expected` says, since a recursive delete
    // there would be disastrous.
    if (canonical.isEmpty() || canonical == QStringLiteral("/") || canonical == home) {
        return refuse(folder + QStringLiteral(" is no cache folder"));
    }
    // The expected folder may be missing: compare with its resolved parent and its own name.
    const QFileInfo expectedInfo(expected);
    // Only the parent is resolved. If /tmp is a link to /private/tmp, an expected /tmp/app becomes
    // /private/tmp plus "app", which matches the canonical form of /tmp/app. `expected` must not
    // end in a slash, because its file name would then be empty and nothing could match.
    const QString expectedParent = QFileInfo(expectedInfo.absolutePath()).canonicalFilePath();
    // A link is refused even when its target would match, so the delete does not act through a
    // link put in place of the folder.
    if (info.isSymLink() || !info.isDir() || expectedParent.isEmpty() ||
        canonical != expectedParent + QLatin1Char('/') + expectedInfo.fileName()) {
        return refuse(folder + QStringLiteral(" is not the application's cache folder"));
    }
    QDir(canonical).removeRecursively();
    // removeRecursively takes the folder itself away too, so it is made again for whoever writes
    // to it next.
    QDir().mkpath(canonical);
    return true;
}

QStringList VEGeneralSettingViewController::LanguageCodes() { return InterfaceLanguageList(); }

VEGeneralSettingViewController::VEGeneralSettingViewController(VideoEditorAppWrapper* app, QWidget* parent)
    : PreferencePaneBase(app, parent) {
    setObjectName(QStringLiteral("VEGeneralSettingViewController"));
    // The folder to clear comes from the app and the expected one from AppTempFolder().
    // ClearCacheFolder compares the two, so a wrong value in one of them leads to a refusal
    // instead of a deletion.
    if (app != nullptr) {
        cacheFolder_ = app->tempDirectory();
    }
    expectedCacheFolder_ = QString::fromStdString(AppTempFolder());
}

VEGeneralSettingViewController::~VEGeneralSettingViewController() = default;

// Replaces both sides of that comparison together; changing only one would make every clearing
// fail the match.
void VEGeneralSettingViewController::setCacheFolders(const QString& folder, const QString& expected) {
    cacheFolder_ = folder;
    expectedCacheFolder_ = expected;
}

void VEGeneralSettingViewController::buildControls() {
    resize(600, 340);
    auto label = [this](const QString& text, int x, int y) {
        auto* field = new QLabel(text, this);
        field->move(x, y);
        field->adjustSize();
        return field;
    };
    auto check = [this](const QString& text, int x, int y) {
        auto* box = new QCheckBox(text, this);
        box->move(x, y);
        box->adjustSize();
        // clicked() is sent for user clicks and not for setChecked(), so loading the stored values
        // does not write them back.
        connect(box, &QCheckBox::clicked, this, [this, box] { performOperation(box); });
        return box;
    };
    languageTitleLabel_ = label(QStringLiteral("Language:"), 30, 24);
    appLanguagePopup_ = new ElidingComboBox(this);
    appLanguagePopup_->setGeometry(130, 20, 200, 26);
    openOutputFolderButton_ = check(QStringLiteral("Open output folder after exporting"), 30, 66);
    playSoundButton_ = check(QStringLiteral("Play a notification sound after exporting"), 30, 98);
    updateTitleLabel_ = label(QStringLiteral("Check for updates:"), 30, 142);
    checkUpdateFrequencyPopup_ = new QComboBox(this);
    checkUpdateFrequencyPopup_->setGeometry(170, 138, 180, 26);
    // One item for each title, in order; internationalizationDetailUpdate relies on this when it
    // indexes the array by item.
    for (const char* title : kFrequencyTitles) {
        checkUpdateFrequencyPopup_->addItem(QString::fromLatin1(title));
    }
    autoSaveCheckbox_ = check(QStringLiteral("Save the project automatically every"), 30, 184);
    autoSaveFrequencyStepperField_ = new LStepperField(QRect(300, 182, 64, 22), this);
    autoSaveFrequencyStepperField_->setStepperFieldFormat(QStringLiteral("%.0f"));
    autoSaveFrequencyStepperField_->setStepValue(1);
    // Makes the field report its changes to stepperFieldValueDidChanged, where the interval is
    // stored.
    autoSaveFrequencyStepperField_->setDelegate(this);
    autoSaveFrequencyStepperField_->setFieldTextColor(NSColorFromHex(QStringLiteral("0xcccccc")));
    autoSaveFrequencyStepperField_->setBorderColor(NSColorFromHex(QStringLiteral("0x4a4a4a")));
    autoSaveFrequencyStepperField_->setBackgroundColor(NSColorFromHex(QStringLiteral("0x2a2b30")));
    autoSaveFrequencyStepperField_->setCornerRadius(3);
    unitLabel_ = label(QStringLiteral("minutes"), 372, 186);
    showTooltipsBtn_ = check(QStringLiteral("Show advanced tooltips"), 30, 226);
    clearCacheTitleLabel_ = label(QStringLiteral("Cache:"), 30, 276);
    clearCacheButton_ = new QPushButton(QStringLiteral("Clear Cache"), this);
    clearCacheButton_->setGeometry(100, 270, 133, 29);
    indicator_ = new QProgressBar(this);
    indicator_->setObjectName(QStringLiteral("indicator"));
    indicator_->setRange(0, 0);  // busy
    indicator_->setTextVisible(false);
    indicator_->setGeometry(250, 276, 60, 16);
    indicator_->hide();
    // activated() comes from a choice by the user and not from setCurrentIndex(), so filling or
    // selecting in code does not bring up the relaunch notice.
    connect(appLanguagePopup_, QOverload<int>::of(&QComboBox::activated), this,
            [this] { performOperation(appLanguagePopup_); });
    connect(checkUpdateFrequencyPopup_, QOverload<int>::of(&QComboBox::activated), this,
            [this] { performOperation(checkUpdateFrequencyPopup_); });
    connect(clearCacheButton_, &QPushButton::clicked, this, [this] { onClearCacheData(); });
}

// Fills the language list. The item data holds the index into LanguageCodes(), and as the list is
// cleared first, that index is also the row of the item.
void VEGeneralSettingViewController::viewDidLoad() {
    appLanguagePopup_->clear();
    const QStringList codes = LanguageCodes();
    for (int tag = 0; tag < codes.size(); ++tag) {
        // The first item is translated; each language is named in itself.
        appLanguagePopup_->addItem(tag == 0 ? LocalizedString(codes[0]) : InterfaceLanguageOwnName(codes[tag]), tag);
        // A language without a table is listed but cannot be chosen; its tooltip says why.
        if (!InterfaceLanguageAvailable(codes[tag])) {
            if (auto* model = qobject_cast<QStandardItemModel*>(appLanguagePopup_->model())) {
                model->item(tag)->setEnabled(false);
            }
            appLanguagePopup_->setItemData(tag, InterfaceLanguageUnavailableNote(), Qt::ToolTipRole);
        }
    }
    updateLanguageSelection();
}

// Selects the stored language by its index, looked up in the item data.
void VEGeneralSettingViewController::updateLanguageSelection() {
    const QString stored = UserDefaults().value(QStringLiteral("kAppCustomizeLanguage")).toString();
    const int tag = InterfaceLanguageIndex(stored);
    appLanguagePopup_->setCurrentIndex(appLanguagePopup_->findData(tag));
}

// Loads the stored values into the controls and then sets the colours, which depend on the loaded
// check states.
void VEGeneralSettingViewController::initializationInterface() {
    openOutputFolderButton_->setChecked(boolSetting(QStringLiteral("GeneralOpenOutputFolder")));
    playSoundButton_->setChecked(boolSetting(QStringLiteral("GeneralPlayNotificationSound")));
    // The stored flag means "disabled" while the box means "show", so it is inverted here and
    // again when saved: a stored true gives an unchecked box.
    showTooltipsBtn_->setChecked(!boolSetting(QStringLiteral("DisableAdvanceToolTips")));
    const int frequency = static_cast<int>(numberSetting(QStringLiteral("GeneralCheckUpdateFrequency")));
    // A stored number outside the list falls back to the first item: with four items, 3 is kept
    // but 4 or -1 becomes 0.
    checkUpdateFrequencyPopup_->setCurrentIndex(frequency >= 0 && frequency < checkUpdateFrequencyPopup_->count() ? frequency : 0);
    // The range first: a field holds its value within it.
    autoSaveFrequencyStepperField_->setMinValue(1);
    autoSaveFrequencyStepperField_->setMaxValue(60);
    autoSaveFrequencyStepperField_->setDoubleValue(numberSetting(QStringLiteral("GeneralAutomaticallySaveProjectInterval")));
    autoSaveCheckbox_->setChecked(boolSetting(QStringLiteral("GeneralAutomaticallySaveProject")));
    // The auto-save box is not in this list because updateAutoSaveState colours it along with its
    // field and unit.
    for (QCheckBox* box : {openOutputFolderButton_, playSoundButton_, showTooltipsBtn_}) {
        SetCheckTitleColor(box);
    }
    updateAutoSaveState();
}

// Brings the minutes field and the colours in line with the auto-save box; needed after loading
// and after each click on it.
void VEGeneralSettingViewController::updateAutoSaveState() {
    const bool on = autoSaveCheckbox_->isChecked();
    autoSaveFrequencyStepperField_->setEnabled(on);
    SetCheckTitleColor(autoSaveCheckbox_);
    SetLabelColor(unitLabel_, on);
}

// Lays the rows out again for the new text widths. Each control is placed from the right edge of
// the one before it, so that one must be resized and moved first: box, minutes field, then unit.
void VEGeneralSettingViewController::internationalizationDetailUpdate() {
    for (int i = 0; i < checkUpdateFrequencyPopup_->count(); ++i) {
        checkUpdateFrequencyPopup_->setItemText(i, LocalizedString(QString::fromLatin1(kFrequencyTitles[i])));
    }
    autoSaveCheckbox_->adjustSize();
    autoSaveFrequencyStepperField_->move(PreferenceGeneralPaneRightEdge(autoSaveCheckbox_) + 11, autoSaveFrequencyStepperField_->y());
    unitLabel_->adjustSize();
    unitLabel_->move(PreferenceGeneralPaneRightEdge(autoSaveFrequencyStepperField_) + 8, unitLabel_->y());
    languageTitleLabel_->adjustSize();
    appLanguagePopup_->move(PreferenceGeneralPaneRightEdge(languageTitleLabel_) + 11, appLanguagePopup_->y());
    updateTitleLabel_->adjustSize();
    checkUpdateFrequencyPopup_->move(PreferenceGeneralPaneRightEdge(updateTitleLabel_) + 11, checkUpdateFrequencyPopup_->y());
    clearCacheTitleLabel_->adjustSize();
    const QSize fitted = clearCacheButton_->sizeHint();
    // The button grows with its text but never gets narrower than 133: a hint of 90 gives 133, a
    // hint of 180 gives 180.
    clearCacheButton_->setGeometry(PreferenceGeneralPaneRightEdge(clearCacheTitleLabel_) + 11, clearCacheButton_->y(),
                                   std::max(fitted.width(), 133), 29);
    indicator_->move(PreferenceGeneralPaneRightEdge(clearCacheButton_) + 11, indicator_->y());
    for (QCheckBox* box : {openOutputFolderButton_, playSoundButton_, showTooltipsBtn_}) {
        box->adjustSize();
    }
}

// Stores the setting that belongs to `sender`. Without a configuration nothing is stored, not even
// the language, although that goes to the user defaults.
void VEGeneralSettingViewController::performOperation(QObject* sender) {
    AppConfWrapper* config = configuration();
    if (config == nullptr) {
        return;
    }
    if (sender == appLanguagePopup_) {
        notify(LocalizedString(QStringLiteral("Changes to the languages take effect upon relaunch.")));
        const QStringList codes = LanguageCodes();
        const int tag = appLanguagePopup_->currentData().toInt();
        // currentData() gives the index set in viewDidLoad, and the range check keeps it from
        // reading outside the code list.
        if (tag >= 0 && tag < codes.size()) {
            UserDefaults().setValue(QStringLiteral("kAppCustomizeLanguage"), codes[tag]);
            // Written out at once, because the choice is meant for the next launch.
            UserDefaults().sync();
        }
    } else if (sender == openOutputFolderButton_ || sender == playSoundButton_) {
        auto* box = static_cast<QCheckBox*>(sender);
        config->setConfigureValue(box->isChecked(), box == openOutputFolderButton_
                                                        ? QStringLiteral("GeneralOpenOutputFolder")
                                                        : QStringLiteral("GeneralPlayNotificationSound"));
        SetCheckTitleColor(box);
    } else if (sender == showTooltipsBtn_) {
        config->setConfigureValue(!showTooltipsBtn_->isChecked(), QStringLiteral("DisableAdvanceToolTips"));
        SetCheckTitleColor(showTooltipsBtn_);
    } else if (sender == checkUpdateFrequencyPopup_) {
        config->setConfigureValue(checkUpdateFrequencyPopup_->currentIndex(),
                                  QStringLiteral("GeneralCheckUpdateFrequency"));
    } else if (sender == autoSaveCheckbox_) {
        config->setConfigureValue(autoSaveCheckbox_->isChecked(), QStringLiteral("GeneralAutomaticallySaveProject"));
        // The box also governs the minutes field, so more than its own title has to be refreshed.
        updateAutoSaveState();
    }
}

void VEGeneralSettingViewController::stepperFieldValueDidChanged(LStepperField* field) {
    if (field == autoSaveFrequencyStepperField_ && configuration() != nullptr) {
        configuration()->setConfigureValue(field->doubleValue(),
                                           QStringLiteral("GeneralAutomaticallySaveProjectInterval"));
    }
}

// Keeps the flag, the indicator and the button in step; setting one of them alone could leave the
// button disabled or allow a second run.
void VEGeneralSettingViewController::setAnimating(bool on) {
    animating_ = on;
    indicator_->setVisible(on);
    clearCacheButton_->setEnabled(!on);
}

void VEGeneralSettingViewController::onClearCacheData() {
    // The disabled button already stops clicks, but this method can also be called directly.
    if (animating_) {
        return;
    }
    setAnimating(true);
    // The deleting may take a while: off the GUI thread; the pauses after it are timers.
    const QString folder = cacheFolder_;
    const QString expected = expectedCacheFolder_;
    // The paths are captured by value, so the worker does not touch the pane and may outlive it.
    QThread* worker = QThread::create([folder, expected] { ClearCacheFolder(folder, expected); });
    // The thread has no parent, so it is deleted this way even when the pane has gone before it
    // finishes.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    const QPointer<VEGeneralSettingViewController> self(this);
    // With `this` as context the lambda runs in the pane's thread, where widgets may be touched,
    // and is dropped if the pane is destroyed. The busy state ends 1000 + 1500 = 2500 ms after the
    // worker finishes, also when the clearing was refused, since the result is not passed on.
    connect(worker, &QThread::finished, this, [self] {
        // Precise: a coarse timer may end the spinning up to 5 % early.
        QTimer::singleShot(kClearPauseMs + kStopDelayMs, Qt::PreciseTimer, self.data(), [self] {
            if (self) {
                self->setAnimating(false);
            }
        });
    });
    // Started last, so both connections exist before the thread can finish.
    worker->start();
}
