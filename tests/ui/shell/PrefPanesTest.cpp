// The General, Editor, Folder and GPU preference panes over the real application wrapper and its
// settings store: what each pane shows of the stored settings, what a change writes, the cache
// clearing, the folder refusals and the row layout under long captions.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "ShellFixture.h"
#include "base/LanguageBundle.h"
#include "bridge/AppConfWrapper.h"
#include "controls/DarkPopups.h"
#include "controls/LiOSLikeSwitch.h"
#include "controls/LStepperField.h"
#include "controls/MouseOverButton.h"
#include "shell/HADPreferenceViewController.h"
#include "shell/PreferenceEditorPane.h"
#include "shell/PreferenceFolderPane.h"
#include "shell/PreferenceGeneralPane.h"
#include "shell/VEGPUSettingViewController.h"
#include "support/RecordingLinks.h"
#include "support/SpinEventLoop.h"
#include "util/NSColorFromHex.h"

namespace {

// Settings go into the store first, then a pane is built and shown, its controls are read, clicked
// or typed into, and the store is read back. Pane<T>() is the common way in: it gives each check a
// newly built pane over the fixture's wrapper, so a stored value has to be in place before that
// call. Notices land in the fixture's alert recorder, whose texts are counted. Where an index is
// set by code, the test mostly calls the pane's handler itself with the popup as sender. The photo
// duration rules are plain functions and are tested without the application.
QColor PrefPanesTitleColour(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }
// Caption colours are compared exactly: kOn for a ticked box or a usable row, kOff for an unticked
// or disabled one.
const QColor kOn = NSColorFromHex("0xcccccc");
const QColor kOff = NSColorFromHex("0x808080");

class PrefPanesTest : public ShellFixture {
protected:
    // The base must be set up before Start(). A fatal failure here makes gtest skip the test body,
    // so no test goes on with an application that did not start.
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_TRUE(Start());
    }
    AppConfWrapper* config() { return wrapper->appSetting(); }
    // Reads the store and not the pane, so a match proves that the value was written. Going
    // through double lets whole and fractional settings be compared the same way.
    double number(const char* key) { return config()->getConfigureValue(key, AppConfWrapper::kNumber).toDouble(); }
    // A loaded pane of type T, shown.
    template <typename T>
    std::unique_ptr<T> Pane() {
        // The pane is given a bare pointer to the wrapper. Panes are locals of a test body, so
        // they are gone before the fixture's members are destroyed.
        auto pane = std::make_unique<T>(wrapper.get());
        // Set before show(), so a notice raised while the pane loads would also reach the
        // recorder.
        pane->setAlertService(&alerts);
        pane->show();
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and this
        // function has to return the pane.
        EXPECT_TRUE(pane->viewLoaded());
        // Every control made while showing is visible (the cache spinner rests hidden).
        for (QWidget* child : pane->template findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // isVisible() is true just when the ancestors are shown too, so this works only after
            // show(). The inner parts of compound controls are not direct children and are left
            // out.
            EXPECT_EQ(child->isVisible(), child->objectName() != "indicator") << child->metaObject()->className();
        }
        return pane;
    }
    static void Click(QWidget* control) {
        // Presses near the left edge instead of QTest's default, the centre, so a check box is hit
        // by its indicator however wide it is. A button 29 high is pressed at (8, 14).
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    }
};

TEST_F(PrefPanesTest, GeneralLanguageSelectionAndTheRelaunchNotice) {
    // A missing code and an unknown one ("xx") both fall back to entry 0. The last row leaves
    // "zh-Hant" stored, and the checks after the loop start from that.
    const std::pair<QVariant, int> stored[] = {{QVariant(), 0}, {"xx", 0}, {"ja", 2}, {"it", 9}, {"zh-Hant", 4}};
    for (const auto& [code, tag] : stored) {
        // The null entry stands for a missing key, so the key is removed instead of being stored
        // with an empty value.
        if (code.isNull()) {
            UserDefaults().remove("kAppCustomizeLanguage");
        } else {
            UserDefaults().setValue("kAppCustomizeLanguage", code);
        }
        // Rebuilt in each round, so the selection comes from the code just stored and not from an
        // earlier round.
        auto pane = Pane<VEGeneralSettingViewController>();
        ASSERT_EQ(pane->appLanguagePopup()->count(), 10);
        EXPECT_EQ(pane->appLanguagePopup()->currentData().toInt(), tag) << code.toString().toStdString();
    }
    auto pane = Pane<VEGeneralSettingViewController>();
    EXPECT_EQ(pane->appLanguagePopup()->itemText(0), "Default");
    EXPECT_EQ(pane->appLanguagePopup()->itemText(1), "American English");
    EXPECT_EQ(pane->appLanguagePopup()->itemText(6), "Deutsch");
    // Choosing the language already shown still tells of the relaunch and writes the code.
    alerts.texts.clear();
    // Entry 4 is still selected from the stored "zh-Hant", so nothing changes in the popup; the
    // handler must not skip its work for that reason.
    pane->performOperation(pane->appLanguagePopup());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], "Changes to the languages take effect upon relaunch.");
    EXPECT_EQ(alerts.buttonSets[0], (std::vector<std::string>{"OK"}));
    EXPECT_EQ(UserDefaults().value("kAppCustomizeLanguage").toString(), "zh-Hant");
    // Entry 5 is one of the greyed ones. Setting the index by code passes over the enabled flag,
    // which limits what a user can pick, so the mapping to "fr" can still be tested.
    pane->appLanguagePopup()->setCurrentIndex(5);
    pane->performOperation(pane->appLanguagePopup());
    EXPECT_EQ(UserDefaults().value("kAppCustomizeLanguage").toString(), "fr");
    // Only English ships a table: "Default" and English can be picked, every other language is
    // listed greyed out with a tooltip that says why.
    ASSERT_FALSE(HasLanguageTable("de"));
    // The enabled flag is read from the model's items. The cast gives null for another kind of
    // model, and the check after it stops the test before the pointer is used.
    const auto* model = qobject_cast<QStandardItemModel*>(pane->appLanguagePopup()->model());
    ASSERT_NE(model, nullptr);
    for (int tag = 0; tag < 10; ++tag) {
        SCOPED_TRACE(tag);
        const bool available = tag <= 1;
        EXPECT_EQ(model->item(tag)->isEnabled(), available);
        // Both sides are booleans: the tooltip must be empty exactly when the entry is available,
        // so a stray tooltip on English fails as well as a missing one on French.
        EXPECT_EQ(pane->appLanguagePopup()->itemData(tag, Qt::ToolTipRole).toString().isEmpty(), available);
    }
    EXPECT_EQ(pane->appLanguagePopup()->itemData(6, Qt::ToolTipRole).toString(),
              "This language is not available: its texts are not installed.");
}

TEST_F(PrefPanesTest, GeneralControlsShowAndWriteTheSettings) {
    // This setting is stored the other way round from its check box: true in the store means
    // tooltips are off and the box is unticked.
    config()->setConfigureValue(true, "DisableAdvanceToolTips");
    config()->setConfigureValue(2, "GeneralCheckUpdateFrequency");
    config()->setConfigureValue(false, "GeneralPlayNotificationSound");
    config()->setConfigureValue(7, "GeneralAutomaticallySaveProjectInterval");
    auto pane = Pane<VEGeneralSettingViewController>();
    EXPECT_FALSE(pane->showTooltipsBtn()->isChecked());
    EXPECT_EQ(PrefPanesTitleColour(pane->showTooltipsBtn()), kOff);
    EXPECT_EQ(pane->checkUpdateFrequencyPopup()->currentIndex(), 2);
    EXPECT_TRUE(pane->openOutputFolderAfterExportedButton()->isChecked()) << "its default";
    EXPECT_EQ(PrefPanesTitleColour(pane->openOutputFolderAfterExportedButton()), kOn);
    EXPECT_FALSE(pane->playNotificationSoundAfterConvertedButton()->isChecked());
    EXPECT_EQ(pane->autoSaveFrequencyStepperField()->doubleValue(), 7);

    // The click ticks the box, so the stored "disable" flag goes from true to false while the
    // caption turns light.
    Click(pane->showTooltipsBtn());
    EXPECT_FALSE(config()->getConfigureValue("DisableAdvanceToolTips", AppConfWrapper::kBool).toBool());
    EXPECT_EQ(PrefPanesTitleColour(pane->showTooltipsBtn()), kOn);
    Click(pane->playNotificationSoundAfterConvertedButton());
    EXPECT_TRUE(config()->getConfigureValue("GeneralPlayNotificationSound", AppConfWrapper::kBool).toBool());
    // The index alone is not relied on to write the setting; the handler is called with the popup
    // as sender, and that writes 3.
    pane->checkUpdateFrequencyPopup()->setCurrentIndex(3);
    pane->performOperation(pane->checkUpdateFrequencyPopup());
    EXPECT_EQ(number("GeneralCheckUpdateFrequency"), 3);

    // Auto-save off: the interval off and its title and unit grey; on again: all three back.
    ASSERT_TRUE(pane->autoSaveCheckbox()->isChecked());
    Click(pane->autoSaveCheckbox());
    EXPECT_FALSE(config()->getConfigureValue("GeneralAutomaticallySaveProject", AppConfWrapper::kBool).toBool());
    EXPECT_FALSE(pane->autoSaveFrequencyStepperField()->isEnabled());
    EXPECT_EQ(PrefPanesTitleColour(pane->autoSaveCheckbox()), kOff);
    EXPECT_EQ(PrefPanesTitleColour(pane->unitLabel()), kOff);
    Click(pane->autoSaveCheckbox());
    EXPECT_TRUE(pane->autoSaveFrequencyStepperField()->isEnabled());
    EXPECT_EQ(PrefPanesTitleColour(pane->autoSaveCheckbox()), kOn);
    EXPECT_EQ(PrefPanesTitleColour(pane->unitLabel()), kOn);

    // The interval is held to 1..60 whether typed or stepped, and written as typed.
    QLineEdit* typed = pane->autoSaveFrequencyStepperField()->stepperValueField();
    const std::pair<const char*, double> entries[] = {{"75", 60}, {"0", 1}, {"12", 12}};
    for (const auto& [text, expected] : entries) {
        // Selecting the old text makes the keys replace it. Otherwise "12" would join the 1 left
        // by the entry before, and a different number would be tested. Return then commits the
        // entry.
        typed->selectAll();
        QTest::keyClicks(typed, text);
        QTest::keyClick(typed, Qt::Key_Return);
        EXPECT_EQ(number("GeneralAutomaticallySaveProjectInterval"), expected) << text;
    }
    // The last typed entry left 12, so one step up must store 13. The up button is passed as the
    // sender that gives the direction.
    pane->autoSaveFrequencyStepperField()->stepperAction(pane->autoSaveFrequencyStepperField()->stepperUpButton());
    EXPECT_EQ(number("GeneralAutomaticallySaveProjectInterval"), 13);
}

TEST_F(PrefPanesTest, GeneralRowsFollowTheirCaptions) {
    auto pane = Pane<VEGeneralSettingViewController>();
    // Captions far longer than usual push the controls after them. Positions follow once the
    // layout update runs, so both texts are set before it.
    pane->clearCacheTitleLabel()->setText(QString(60, QChar('W')));
    pane->autoSaveCheckbox()->setText(QString(50, QChar('W')));
    pane->internationalizationDetailUpdate();
    // The first pixel past the widget. QRect::right() would give one less, and the gaps of 11 and
    // 8 below would then be off by one.
    auto right = [](QWidget* w) { return w->x() + w->width(); };
    EXPECT_EQ(pane->autoSaveFrequencyStepperField()->x(), right(pane->autoSaveCheckbox()) + 11);
    EXPECT_EQ(pane->unitLabel()->x(), right(pane->autoSaveFrequencyStepperField()) + 8);
    EXPECT_EQ(pane->clearCacheButton()->x(), right(pane->clearCacheTitleLabel()) + 11);
    EXPECT_GE(pane->clearCacheButton()->width(), 133);
    EXPECT_EQ(pane->clearCacheButton()->height(), 29);
    EXPECT_EQ(pane->indicator()->x(), right(pane->clearCacheButton()) + 11);
    EXPECT_EQ(pane->appLanguagePopup()->x(), right(pane->languageTitleLabel()) + 11);
    EXPECT_EQ(pane->checkUpdateFrequencyPopup()->x(), right(pane->updateTitleLabel()) + 11);
}

TEST_F(PrefPanesTest, ClearingTheCacheEmptiesOnlyTheCacheFolder) {
    const QString cache = wrapper->tempDirectory();
    // Checked fatally before anything is cleared: if the cache did not lie in the scratch tree,
    // the test would go on to delete a folder elsewhere.
    ASSERT_EQ(cache.toStdString(), scratch / "data/Morvanta/Framewick/__Temp");
    // A file inside a subfolder shows that the clearing goes down the tree and does not stop at
    // the top level.
    std::filesystem::create_directories(cache.toStdString() + "/sub");
    std::ofstream(cache.toStdString() + "/sub/piece.tmp") << "x";
    auto pane = Pane<VEGeneralSettingViewController>();
    QElapsedTimer clock;
    // Started before the click so that the measured time covers the whole run. The 15 s wait below
    // is the upper limit.
    clock.start();
    Click(pane->clearCacheButton());
    // The click returns while the clearing is still under way, so the end is awaited by spinning
    // the event loop. The button stays disabled for that time.
    EXPECT_TRUE(pane->indicatorAnimating());
    EXPECT_FALSE(pane->clearCacheButton()->isEnabled()) << "no second clearing meanwhile";
    ASSERT_TRUE(SpinUntil([&] { return !pane->indicatorAnimating(); }, 15000));
    EXPECT_GE(clock.elapsed(), 2400) << "the clearing, its pause and 1.5 s more";
    EXPECT_TRUE(pane->clearCacheButton()->isEnabled());
    // The folder itself has to survive; just its contents go.
    EXPECT_TRUE(std::filesystem::is_directory(cache.toStdString()));
    EXPECT_TRUE(std::filesystem::is_empty(cache.toStdString()));

    // Anything that is not the cache folder itself is refused: home, "/", an empty path, a link.
    const std::string keep = home + "/keep.txt";
    std::ofstream(keep) << "mine";
    const QString expected = cache;
    QString why;
    for (const QString& folder : {QString::fromStdString(home), QStringLiteral("/"), QString()}) {
        EXPECT_FALSE(ClearCacheFolder(folder, expected, &why)) << folder.toStdString();
    }
    // The cache folder is replaced by a link to home. Its path still equals the expected one, so
    // comparing paths is not enough: following the link would empty the home folder.
    std::filesystem::remove_all(cache.toStdString());
    std::filesystem::create_directory_symlink(home, cache.toStdString());
    EXPECT_FALSE(ClearCacheFolder(cache, expected, &why));
    EXPECT_NE(why.indexOf("__Temp"), -1) << why.toStdString();
    // The same through the button.
    Click(pane->clearCacheButton());
    // A refusal must stop the spinner too, or this wait would run out.
    ASSERT_TRUE(SpinUntil([&] { return !pane->indicatorAnimating(); }, 15000));
    EXPECT_TRUE(std::filesystem::exists(keep)) << "the home folder is untouched";
    // The link stays as it was: it is neither followed nor removed.
    EXPECT_TRUE(std::filesystem::is_symlink(cache.toStdString()));
}

// Text that gives no number, or one as near zero as 0.02, becomes the default 5. Other values are
// held to 0.034..7200, so "-2" gives 0.034 and "10000" gives 7200. A leading number counts, as in
// "12abc". The shown form has at least one decimal and at most three in these cases: 5 becomes
// "5.0", 0.0341 becomes "0.034".
TEST(PrefPaneDurations, ThePhotoDurationIsCorrectedAndShownInItsForm) {
    const std::pair<const char*, const char*> entries[] = {
        {"", "5.0"},      {"0.02", "5.0"}, {"abc", "5.0"},    {"-2", "0.034"}, {"10000", "7200.0"},
        {"2.5", "2.5"},   {"2.25", "2.25"}, {"0.0341", "0.034"}, {"5", "5.0"},   {"12abc", "12.0"},
    };
    for (const auto& [typed, shown] : entries) {
        EXPECT_EQ(DurationText(CorrectedPhotoDuration(typed)), shown) << typed;
    }
}

TEST_F(PrefPanesTest, EditorShowsStoredValuesAndStoresAtClose) {
    config()->setConfigureValue(5, "VideoEditorSyncSource");
    config()->setConfigureValue(1.9, "VideoEditorTransitionDuration");
    config()->setConfigureValue(3, "VideoEditorEffectDuration");
    config()->setConfigureValue(2.25, "VideoEditorPhotoDuration");
    config()->setConfigureValue(false, "VideoTrackSnapShot");
    auto pane = Pane<VEEditorSettingViewController>();
    EXPECT_EQ(pane->synchronizationPopup()->currentIndex(), 0) << "an index out of range selects the first";
    EXPECT_EQ(pane->syncTipLabel()->text(), VEEditorSettingViewController::SyncTipOfIndex(0));
    EXPECT_NE(pane->syncTipLabel()->text().indexOf("real-time preview"), -1);
    // The stored 1.9 selects 1 and not 2: the fraction is dropped, not rounded.
    EXPECT_EQ(pane->transitionDurationPopup()->currentData().toInt(), 1);
    EXPECT_EQ(pane->effectDurationPopup()->currentData().toInt(), 3);
    EXPECT_EQ(pane->photoDurationPopup()->currentText(), "2.25");
    EXPECT_FALSE(pane->trackSnapshotEnableButton()->isChecked());

    // The clip pictures are written at once.
    Click(pane->trackSnapshotEnableButton());
    EXPECT_TRUE(config()->getConfigureValue("VideoTrackSnapShot", AppConfWrapper::kBool).toBool());
    // A priority change shows its tip at once and is stored at close.
    pane->synchronizationPopup()->setCurrentIndex(2);
    // The handler changes just the tip. The store still holds 5 afterwards, although the popup
    // shows entry 2.
    pane->durationPopClicked(pane->synchronizationPopup());
    EXPECT_NE(pane->syncTipLabel()->text().indexOf("render less frames"), -1);
    EXPECT_EQ(number("VideoEditorSyncSource"), 5);
    // A typed photo duration is corrected when editing ends.
    QLineEdit* photo = pane->photoDurationPopup()->lineEdit();
    photo->selectAll();
    QTest::keyClicks(photo, "10000");
    QTest::keyClick(photo, Qt::Key_Return);
    EXPECT_EQ(pane->photoDurationPopup()->currentText(), "7200.0");
    // No handler is called here; storeSetting() takes the value from the popup itself.
    pane->effectDurationPopup()->setCurrentIndex(pane->effectDurationPopup()->findData(5));
    EXPECT_EQ(number("VideoEditorPhotoDuration"), 2.25);
    pane->storeSetting();
    EXPECT_EQ(number("VideoEditorSyncSource"), 2);
    EXPECT_EQ(number("VideoEditorPhotoDuration"), 7200);
    // Nobody touched this popup, yet the stored 1.9 is now 1, because storing writes what the
    // popup shows.
    EXPECT_EQ(number("VideoEditorTransitionDuration"), 1);
    EXPECT_EQ(number("VideoEditorEffectDuration"), 5);

    // A pane never shown writes nothing when the window closes.
    config()->setConfigureValue(4, "VideoEditorPhotoDuration");
    // Built but not shown, so its controls hold no loaded settings. The preferences window calls
    // storeSetting() on unseen panes as well, and without this rule they would overwrite stored
    // values such as the 4 here.
    VEEditorSettingViewController hidden(wrapper.get());
    hidden.storeSetting();
    EXPECT_EQ(number("VideoEditorPhotoDuration"), 4);
}

TEST_F(PrefPanesTest, EditorDurationRowsShareOneEdge) {
    auto pane = Pane<VEEditorSettingViewController>();
    // This makes the transition caption the widest of the three, so its right end decides where
    // the shared edge lies.
    pane->transTitleLabel()->setText(QString(40, QChar('W')));
    pane->internationalizationDetailUpdate();
    const int edge = pane->transTitleLabel()->x() + pane->transTitleLabel()->width() + 11;
    EXPECT_EQ(pane->photoDurationPopup()->x(), edge);
    EXPECT_EQ(pane->transitionDurationPopup()->x(), edge);
    EXPECT_EQ(pane->effectDurationPopup()->x(), edge);
    EXPECT_EQ(pane->transSecLabel()->x(), edge + pane->transitionDurationPopup()->width() + 11);
    EXPECT_EQ(pane->syncTipLabel()->x(), pane->synchronizationPopup()->x());
}

TEST_F(PrefPanesTest, FolderChoicesAreStoredAtOnceAndUnwritableOnesRefused) {
    fwtest::RecordingOpener opener;
    // The opener takes the place of the desktop's file manager and records the folders it is asked
    // for. It is declared before the pane, so it outlives it.
    SetUrlOpener(&opener);
    auto pane = Pane<VEFolderSettingViewController>();
    // Copied before the first choice is made, because the setting itself is about to change and
    // the chooser's start folder is compared with the old value.
    const QString stored = config()->getConfigureValue("ProjectOutputPath", AppConfWrapper::kString).toString();
    EXPECT_EQ(pane->outputFolderField()->text(), stored);
    EXPECT_EQ(pane->projectFolderField()->text(),
              config()->getConfigureValue("ProjectSavePath", AppConfWrapper::kString).toString());

    // The space in the name shows that the path goes through the field and the store unaltered.
    const std::string chosen = scratch / "exports here";
    std::filesystem::create_directories(chosen);
    QString started;
    // Stands in for the folder dialog. It runs during the click and captures locals by reference,
    // so those must still be alive then.
    pane->setFolderChooser([&](QWidget*, const QString& start) {
        started = start;
        return QString::fromStdString(chosen);
    });
    Click(pane->outputFolderBrowseButton());
    EXPECT_EQ(started, stored);
    EXPECT_EQ(pane->outputFolderField()->text().toStdString(), chosen);
    EXPECT_EQ(config()->getConfigureValue("ProjectOutputPath", AppConfWrapper::kString).toString().toStdString(),
              chosen);

    // A kernel folder cannot take files: refused, named, and the old folder kept.
    alerts.texts.clear();
    // On Linux this folder exists but takes no new files, not even from root, so the refusal does
    // not depend on which user runs the test.
    pane->setFolderChooser([](QWidget*, const QString&) { return QStringLiteral("/proc/self"); });
    Click(pane->snapshotFolderBrowseButton());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("/proc/self"), std::string::npos) << alerts.texts[0];
    EXPECT_EQ(pane->snapshotFolderField()->text(),
              config()->getConfigureValue("ProjectSnapshotPath", AppConfWrapper::kString).toString());
    // Needed beside the check above, which would also pass if the field and the store had both
    // taken the refused folder.
    EXPECT_NE(pane->snapshotFolderField()->text(), "/proc/self");
    // Cancelling changes nothing.
    pane->setFolderChooser([](QWidget*, const QString&) { return QString(); });
    Click(pane->projectFolderBrowseButton());
    // Still the one alert from the refusal: an empty answer counts as cancelling and raises no
    // notice.
    EXPECT_EQ(alerts.texts.size(), 1u);

    // The open buttons open their own folder (not its parent); a folder that is gone shows nothing.
    Click(pane->outputFolderOpenButton());
    EXPECT_EQ(opener.folders, QStringList{QString::fromStdString(chosen)});
    EXPECT_TRUE(opener.revealed.isEmpty());
    std::filesystem::remove_all(chosen);
    Click(pane->outputFolderOpenButton());
    EXPECT_EQ(opener.folders.size(), 1);
    // The opener is a local, so it is uninstalled before it goes out of scope.
    SetUrlOpener(nullptr);
}

TEST_F(PrefPanesTest, FolderFieldsEndElevenLeftOfTheBrowseButtons) {
    auto pane = Pane<VEFolderSettingViewController>();
    pane->projFolderLabel()->setText(QString(30, QChar('W')));
    pane->outputFolderLabel()->setText(QStringLiteral("Out:"));
    pane->internationalizationDetailUpdate();
    // The fields share their right end, 11 px before the browse buttons, while each left end
    // follows its own caption.
    const int limit = pane->outputFolderBrowseButton()->x() - 11;
    for (auto [caption, field] : {std::pair{pane->projFolderLabel(), pane->projectFolderField()},
                                  std::pair{pane->outputFolderLabel(), pane->outputFolderField()},
                                  std::pair{pane->snapFolderLabel(), pane->snapshotFolderField()}}) {
        EXPECT_EQ(field->x(), caption->x() + caption->width() + 11);
        EXPECT_EQ(field->x() + field->width(), limit);
    }
    // With a common right end, the longer caption leaves less room, so its field must be the
    // narrower one.
    EXPECT_LT(pane->projectFolderField()->width(), pane->outputFolderField()->width());
}

TEST_F(PrefPanesTest, GpuSwitchesReadBooleansAndWriteNumbers) {
    // Any nonzero number is not enough for "on": 0.005 reads as off and 0.02 as on, so tiny values
    // count as zero.
    const std::pair<double, bool> stored[] = {{0.005, false}, {1, true}, {0, false}, {0.02, true}};
    for (const auto& [value, on] : stored) {
        config()->setConfigureValue(value, "EnableVideoDecodeAcceleration");
        config()->setConfigureValue(value, "EnableVideoEncodeAcceleration");
        auto pane = Pane<VEGPUSettingViewController>();
        EXPECT_EQ(pane->enableDecAccelerateButton()->isChecked(), on) << value;
        EXPECT_EQ(pane->enableEncAccelerateButton()->isChecked(), on) << value;
    }
    // A static setting, made before the pane is built, so that the switch does not have to be
    // waited for after each click.
    LiOSLikeSwitch::setAnimationDuration(0);
    config()->setConfigureValue(1, "EnableVideoDecodeAcceleration");
    config()->setConfigureValue(1, "EnableVideoEncodeAcceleration");
    auto pane = Pane<VEGPUSettingViewController>();
    QTest::mouseClick(pane->enableEncAccelerateButton(), Qt::LeftButton);
    EXPECT_EQ(number("EnableVideoEncodeAcceleration"), 0);
    // The two switches have separate keys: turning encoding off must leave decoding at 1.
    EXPECT_EQ(number("EnableVideoDecodeAcceleration"), 1);
    QTest::mouseClick(pane->enableEncAccelerateButton(), Qt::LeftButton);
    EXPECT_EQ(number("EnableVideoEncodeAcceleration"), 1);
    QTest::mouseClick(pane->enableDecAccelerateButton(), Qt::LeftButton);
    EXPECT_EQ(number("EnableVideoDecodeAcceleration"), 0);
    pane->performOperation(pane.get());  // any other sender writes nothing
    EXPECT_EQ(number("EnableVideoDecodeAcceleration"), 0);
    // The hardware-acceleration result view fills its container.
    ASSERT_NE(pane->hrvc(), nullptr);
    EXPECT_EQ(pane->hrvc()->parentWidget(), pane->hardwareDetectContainerView());
    // Equal sizes show that the result view was fitted to its container and not merely placed
    // inside it.
    EXPECT_EQ(pane->hrvc()->size(), pane->hardwareDetectContainerView()->size());
}

}  // namespace
