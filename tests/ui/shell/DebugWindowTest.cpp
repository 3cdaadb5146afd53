// The debug window over the real engine overrides: the scaling filter and rate factor chosen in its
// lists reach the base transform and the export profile, "Set" applies all three controls (a
// quantizer field of "-1" leaves the range, text that is not a number applies nothing), "Reset"
// clears only the encoder overrides, one window per process; and a real export of a generated clip
// at the rate factor set here is smaller at 28 than at 8.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>

#include "base/CLog.h"
#include "encoder/CEncodeProfle.h"
#include "gl/GlTestSupport.h"
#include "shell/DebugPreferenceWindowController.h"
#include "support/ScratchDir.h"
#include "ui/bridge/BridgeMediaSupport.h"
#include "bridge/MediaEncoderWrapper.h"
#include "util/MainThread.h"
#include "vfilter/CBaseTransform.h"

namespace {

struct Quality {
    std::string crf;
    int qmin = 0;
    int qmax = 0;
    bool operator==(const Quality&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Quality& q) {
    return out << "crf " << q.crf << " " << q.qmin << ".." << q.qmax;
}

class DebugWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDebugEncodeOverrides();
        CBaseTransform::setScaleFunctionOverride(0);
        profile = std::make_unique<CEncodeProfle>(settings.path());
        profile->setQuality(3);  // its own table: crf 15, 2..20
    }
    void TearDown() override {
        ResetDebugEncodeOverrides();
        CBaseTransform::setScaleFunctionOverride(0);
    }
    // What an export made now would use.
    Quality Now() {
        Quality q;
        q.crf = profile->crfForQuality(&q.qmin, &q.qmax);
        return q;
    }
    static void Choose(QComboBox* list, const QString& title) {
        const int index = list->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);  // as a person's choice in the list
    }
    ScratchDir settings;
    std::unique_ptr<CEncodeProfle> profile;
};

}  // namespace

TEST_F(DebugWindowTest, TheListsHoldTheFiltersAndRatesAndAChoiceAppliesAtOnce) {
    DebugPreferenceWindowController window;
    QStringList filters;
    for (int i = 0; i < window.scaleListButton()->count(); ++i) {
        filters << window.scaleListButton()->itemText(i);
    }
    EXPECT_EQ(filters, DebugPreferenceWindowController::ScaleFunctionTitles());
    EXPECT_EQ(filters.size(), 8);
    EXPECT_EQ(window.crfListButton()->count(), 21);
    EXPECT_EQ(window.crfListButton()->itemText(0), QStringLiteral("8"));
    EXPECT_EQ(window.crfListButton()->itemText(20), QStringLiteral("28"));
    EXPECT_EQ(window.qualityMinField()->text(), QStringLiteral("-1"));
    EXPECT_EQ(window.qualityMaxField()->text(), QStringLiteral("-1"));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(window.isModal());

    Choose(window.scaleListButton(), QStringLiteral("BiCubic_Bell"));
    EXPECT_EQ(CBaseTransform::getScaleFunctionOverride(), 5);
    EXPECT_EQ(Now(), (Quality{"15", 2, 20})) << "the scaling filter leaves the encoder alone";
    Choose(window.crfListButton(), QStringLiteral("18"));
    EXPECT_EQ(Now(), (Quality{"18", 2, 20}));
    EXPECT_EQ(profile->bitrateMode(), BITRATE_MODE_QUALITY);
}

TEST_F(DebugWindowTest, SetAppliesTheThreeControlsAndRefusesFieldsThatAreNotWholeNumbers) {
    DebugPreferenceWindowController window;
    struct Case {
        const char* min;
        const char* max;
        Quality want;
        bool refused;
    };
    const Case cases[] = {
        {"-1", "-1", {"20", 2, 20}, false},  // fields not set: the rate factor's own range
        {"", "", {"20", 2, 20}, false},
        {"5", "30", {"20", 5, 30}, false},
        {"1", "70", {"20", 2, 50}, false},  // the engine's limits
        {"x", "30", {"15", 2, 20}, true},   // nothing applied, not even the rate factor
        {"5", "3.5", {"15", 2, 20}, true},
    };
    for (const Case& c : cases) {
        ResetDebugEncodeOverrides();
        CBaseTransform::setScaleFunctionOverride(0);
        window.scaleListButton()->setCurrentIndex(3);
        window.crfListButton()->setCurrentIndex(window.crfListButton()->findText(QStringLiteral("20")));
        window.qualityMinField()->setText(QString::fromLatin1(c.min));
        window.qualityMaxField()->setText(QString::fromLatin1(c.max));
        QTest::mouseClick(window.setButton(), Qt::LeftButton);
        EXPECT_EQ(Now(), c.want) << c.min << " " << c.max;
        EXPECT_EQ(CBaseTransform::getScaleFunctionOverride(), c.refused ? 0 : 3) << c.min << " " << c.max;
        EXPECT_EQ(window.messageLabel()->text().isEmpty(), !c.refused) << c.min << " " << c.max;
    }
}

TEST_F(DebugWindowTest, ResetClearsOnlyTheEncoderOverridesAndASecondShowingReusesTheWindow) {
    QWidget main;
    DebugPreferenceWindowController* window = showDebugWindow(&main);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->scaleListButton()->setCurrentIndex(7);
    window->crfListButton()->setCurrentIndex(4);
    window->qualityMinField()->setText(QStringLiteral("4"));
    window->qualityMaxField()->setText(QStringLiteral("9"));
    QTest::mouseClick(window->setButton(), Qt::LeftButton);
    EXPECT_EQ(Now(), (Quality{"12", 4, 9}));
    QTest::mouseClick(window->resetButton(), Qt::LeftButton);
    EXPECT_EQ(Now(), (Quality{"15", 2, 20})) << "the export's own table again";
    EXPECT_EQ(CBaseTransform::getScaleFunctionOverride(), 7);
    EXPECT_EQ(window->crfListButton()->currentText(), QStringLiteral("12"));
    EXPECT_EQ(window->qualityMinField()->text(), QStringLiteral("4"));

    window->close();
    EXPECT_EQ(showDebugWindow(&main), window);
    EXPECT_EQ(sharedDebugWindow(), window);
    EXPECT_EQ(window->scaleListButton()->currentIndex(), 7) << "the earlier choices stay";
    delete window;
    EXPECT_EQ(sharedDebugWindow(), nullptr);
}

// A real export through the engine's encoder: 2 s of testsrc2 at the rate factor chosen in the
// window, once at 28 and once at 8.
TEST_F(DebugWindowTest, ARealExportAtRateFactor28IsSmallerThanAt8) {
    ASSERT_TRUE(glContextAvailable()) << "the export renders its frames with GL";
    InstallMainThreadDispatcher();
    fwtest::TempFolder folder;
    bridgetest::ClipTimeline clip;
    ASSERT_TRUE(clip.Build(folder.Path(), 2.0));
    DebugPreferenceWindowController window;
    class Quiet : public MediaEncoderDelegate {
    public:
        void encodingStart(MediaEncoderWrapper*) override {}
        void encodingProcess(MediaEncoderWrapper*, double, double) override {}
        void encodingFinish(MediaEncoderWrapper*, bool v, const QString&, bool, const QString&) override {
            finished = true;
            ok = v;
        }
        bool finished = false;
        bool ok = false;
    };
    auto exportAt = [&](const QString& crf) -> std::uintmax_t {
        Choose(window.crfListButton(), crf);
        auto delegate = std::make_shared<Quiet>();
        MediaEncoderSource source;
        source.timeline = clip.timeline.get();
        source.background = QColor(0, 0, 0);
        source.frameRate = {25, 1};
        auto wrapper = MediaEncoderWrapper::create(delegate, source, QSizeF(320, 240), false);
        MediaEncoderProfile* view = wrapper->getProfile();
        view->setOutputFmtForce(0);
        view->setOutputDir(QString::fromStdString(folder.Path()));
        view->setOutputName(QStringLiteral("crf") + crf);
        wrapper->startEncoding();
        EXPECT_TRUE(SpinUntil([&] { return delegate->finished; }, 120000));
        EXPECT_TRUE(delegate->ok);
        const std::filesystem::path file = std::filesystem::path(folder.Path()) / ("crf" + crf.toStdString() + ".mp4");
        EXPECT_TRUE(std::filesystem::exists(file));
        return std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
    };
    const std::uintmax_t coarse = exportAt(QStringLiteral("28"));
    const std::uintmax_t fine = exportAt(QStringLiteral("8"));
    RemoveMainThreadDispatcher();
    ASSERT_GT(coarse, 0u);
    EXPECT_LT(coarse, fine) << "rate factor 28 gives the smaller file";
}

// The log's debug lines are turned on here for the rest of the run, and off again (to the level the
// run started with); the box shows the level as it stands when the window is made.
TEST_F(DebugWindowTest, TheDebugLinesBoxTurnsTheLogsDebugLevelOnAndOff) {
    CLogSetLevel(LOG_INFO);
    {
        DebugPreferenceWindowController window;
        EXPECT_FALSE(window.debugLogCheck()->isChecked());
        window.debugLogCheck()->click();
        EXPECT_EQ(CLogLevel(), LOG_DEBUG);
        window.debugLogCheck()->click();
        EXPECT_EQ(CLogLevel(), CLogStartLevel() == LOG_DEBUG ? LOG_INFO : CLogStartLevel());
        CLogSetLevel(LOG_DEBUG);
    }
    DebugPreferenceWindowController again;
    EXPECT_TRUE(again.debugLogCheck()->isChecked()) << "debug lines already on";
    CLogSetLevel(LOG_INFO);
}
