// The hardware-acceleration pane over the real test manager running a fake ffmpeg (a script that
// fails at chosen sizes or codecs after a short wait) on a stand-in render node: the untested table,
// the cached summary shown at once, spinners and icons during a run, the summary's groups, the
// labels' common width under a long translation, the system lines from a fixture root, and a run
// cut short by closing the window or deleting the pane.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/LanguageBundle.h"
#include "controls/ColorView.h"
#include "controls/HADTableView.h"
#include "controls/HADTextDrawView.h"
#include "shell/HADFirstRunViewController.h"
#include "shell/HADPreferenceViewController.h"
#include "shell/HardwareAccelManager.h"
#include "support/ScopedEnv.h"
#include "support/ScopedApplicationFont.h"
#include "support/ScratchDir.h"
#include "support/SpinEventLoop.h"
#include "util/AppBundleName.h"

namespace {

using Strings = std::vector<std::string>;

// A missing or unreadable file gives an empty string; the callers below rely on this to tell
// "nothing written yet" from real content.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A null view and a view without the property both give an empty string, so a missing cell fails
// the comparison instead of crashing the test.
QString ImageOf(QWidget* view) {
    return view != nullptr ? view->property("imageName").toString() : QString();
}

// The helpers build on each other in order: writeTool, then makeManager, then makePane. Each test
// keeps the manager in a variable declared before the pane, because the pane gets only a pointer
// to it and has to be destroyed first.
class HADPaneTest : public ::testing::Test {
protected:
    std::optional<fwtest::ScopedApplicationFont> font_;
    void SetUp() override {
        // Label widths and wrapping depend on the font, so one is fixed for the length of each
        // test.
        font_.emplace(QFont(QStringLiteral("DejaVu Sans")));
        std::filesystem::create_directories(dir / "nodes");
        std::ofstream(dir / "nodes/renderD128") << "";
        // A system for the hardware lines.
        std::filesystem::create_directories(dir / "root/proc");
        std::filesystem::create_directories(dir / "root/sys/devices/system/cpu/cpu0/cpufreq");
        std::filesystem::create_directories(dir / "root/etc");
        std::ofstream(dir / "root/proc/cpuinfo") << "processor\t: 0\nmodel name\t: Intel(R) Core(TM) i7-8700B CPU @ 3.20GHz\n";
        // The kernel gives this frequency in kHz, so 3200000 stands for the same 3.20 GHz as the
        // model name above.
        std::ofstream(dir / "root/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq") << "3200000\n";
        std::ofstream(dir / "root/etc/os-release") << "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
    }
    // A fake ffmpeg: writes its pid, waits `wait` seconds, then fails for arguments matching any of
    // `failing` and passes otherwise. `hang`: it only waits (as the sleep itself, under the same pid).
    void writeTool(const Strings& failing, const std::string& wait = "0.2", bool hang = false) {
        const std::string path = dir / "ffmpeg";
        std::ofstream out(path);
        // The pid is written before any waiting, so a test can find the process while it is still
        // running.
        out << "#!/bin/sh\necho $$ > '" << (dir / "pid") << "'\n";
        if (hang) {
            // exec replaces the shell, so the recorded pid is that of the sleep and ending it
            // leaves no child behind. The lines written after this one are then not reached.
            out << "exec sleep " << wait << "\n";
        }
        out << "sleep " << wait << "\n";
        for (const std::string& pattern : failing) {
            // The pattern may match anywhere in the joined arguments, so a size or a codec name
            // picks the calls to fail. With several patterns, one match is enough.
            out << "case \"$*\" in *'" << pattern << "'*) exit 1;; esac\n";
        }
        out << "exit 0\n";
        // Flushes the script and lets it run: Linux will not execute a file that is open for
        // writing.
        out.close();
        ::chmod(path.c_str(), 0755);
    }
    // Each call gives a manager with no memory of earlier runs; what it knows of them can only
    // come from the cache file.
    std::unique_ptr<HardwareAccelManager> makeManager() {
        auto manager = std::make_unique<HardwareAccelManager>();
        manager->setFfmpegProgramForTesting(dir / "ffmpeg");
        manager->setRenderNodeFolderForTesting(dir / "nodes");
        return manager;
    }
    // With the default slideMs of 0 the summary needs no animation time. systemRoot makes the
    // system lines read the files written in SetUp instead of the machine's own.
    std::unique_ptr<HADPreferenceViewController> makePane(HardwareAccelManager& manager, int slideMs = 0) {
        HADPreferenceViewController::Options options;
        options.manager = &manager;
        options.systemRoot = dir / "root";
        options.slideMs = slideMs;
        auto pane = std::make_unique<HADPreferenceViewController>(options, nullptr);
        pane->resize(700, 560);
        return pane;
    }
    // Runs a whole series from the pane's button.
    void RunToEnd(HADPreferenceViewController& pane) {
        QTest::mouseClick(pane.actionButton(), Qt::LeftButton);
        // Both conditions are awaited, as the button is enabled again as part of finishing. A
        // failed ASSERT leaves only this helper, not the calling test, so callers check the
        // summary or the cache file afterwards.
        ASSERT_TRUE(SpinUntil([&] { return !pane.isTestRunning() && pane.actionButton()->isEnabled(); }, 30000));
    }
    // Columns are found by identifier, not position. Row 0 is the header, and the result is null
    // where no widget has been placed.
    QWidget* Cell(HADPreferenceViewController& pane, int row, const char* column) {
        return pane.formView()->cellWidget(row, pane.formView()->columnOfIdentifier(QString::fromLatin1(column)));
    }
    std::string cachePath() const { return dir / "data/Morvanta/Framewick/hwaccel"; }

    // Comes before the environment variable, whose initializer uses it, and is removed after that
    // variable has been restored.
    ScratchDir dir;
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").c_str()};
};

}  // namespace

TEST_F(HADPaneTest, WithoutACacheTheTableListsSixUntestedConfigurationsAndNoSummary) {
    writeTool({});
    auto manager = makeManager();
    auto pane = makePane(*manager);
    EXPECT_FALSE(pane->showsSummary());
    EXPECT_TRUE(pane->nextStepView()->isHidden());
    ASSERT_EQ(pane->formDatas().size(), 6u);
    // Six configurations and the header row.
    ASSERT_EQ(pane->formView()->rowCount(), 7);
    EXPECT_EQ(pane->formView()->rowHeight(0), 30);
    EXPECT_EQ(pane->formView()->rowHeight(3), 41);
    const char* columns[] = {"Codec", "Profile", "Resolution", "Encoder", "Decoder"};
    for (const char* column : columns) {
        auto* header = qobject_cast<HADTextDrawView*>(Cell(*pane, 0, column));
        ASSERT_NE(header, nullptr) << column;
        EXPECT_EQ(header->stringValue(), QString::fromLatin1(column));
        EXPECT_EQ(header->font().pixelSize(), 18);
    }
    const char* dims[] = {"1080P (1920x1080)", "UHD (3840x2160)", "4K (4096x2160)"};
    for (int row = 1; row <= 6; ++row) {
        // A missing cell and a label without a value both become "(none)", so the comparison fails
        // with a readable message.
        auto text = [&](const char* column) {
            auto* label = qobject_cast<HADTextDrawView*>(Cell(*pane, row, column));
            return label != nullptr && label->stringValue() ? *label->stringValue() : QStringLiteral("(none)");
        };
        EXPECT_EQ(text("Codec"), row <= 3 ? QStringLiteral("H.264") : QStringLiteral("H.265"));
        EXPECT_EQ(text("Profile"), row <= 3 ? QStringLiteral("high") : QStringLiteral("main"));
        // The three sizes repeat for each codec: row 5 gives (5 - 1) % 3 = 1, the UHD size of
        // H.265.
        EXPECT_EQ(text("Resolution"), QString::fromLatin1(dims[(row - 1) % 3]));
        // An untested row has no widget at all in these columns while no test runs; spinners
        // appear only once a run starts.
        EXPECT_EQ(Cell(*pane, row, "Encoder"), nullptr) << "row " << row;
        EXPECT_EQ(Cell(*pane, row, "Decoder"), nullptr) << "row " << row;
        EXPECT_EQ(qobject_cast<HADTextDrawView*>(Cell(*pane, row, "Codec"))->foreground(),
                  QColor::fromRgbF(0.502f, 0.502f, 0.502f, 1.0f));
    }
    EXPECT_TRUE(pane->actionButton()->isEnabled());
}

TEST_F(HADPaneTest, DuringARunUntestedCellsSpinFinishedOnesShowIconsAndTheButtonWaits) {
    writeTool({"scale=4096:2160"}, "0.4");
    auto manager = makeManager();
    auto pane = makePane(*manager);
    pane->show();
    QTest::mouseClick(pane->actionButton(), Qt::LeftButton);
    EXPECT_FALSE(pane->actionButton()->isEnabled());
    EXPECT_TRUE(pane->runningTest());
    // -1 stands for "not tested", so a change in the first entry means that its test has ended.
    ASSERT_TRUE(SpinUntil([&] { return pane->formDatas()[0].allowEncode != -1; }, 10000));
    // Asserted and not just expected, because the spinner checks below make sense only while the
    // second test is still running.
    ASSERT_EQ(pane->formDatas()[1].allowEncode, -1) << "the second test takes 0.4 s";
    EXPECT_EQ(ImageOf(Cell(*pane, 1, "Encoder")), QStringLiteral("AEHADSupport"));
    EXPECT_EQ(ImageOf(Cell(*pane, 1, "Decoder")), QStringLiteral("AEHADSupport"));
    // The rows still waiting their turn spin as well, not only the one being tested.
    for (int row = 2; row <= 6; ++row) {
        for (const char* column : {"Encoder", "Decoder"}) {
            QWidget* cell = Cell(*pane, row, column);
            ASSERT_NE(cell, nullptr) << row << column;
            auto* spinner = cell->findChild<HADBusySpinner*>();
            ASSERT_NE(spinner, nullptr) << row << column;
            EXPECT_TRUE(spinner->isAnimating());
        }
    }
    EXPECT_FALSE(pane->actionButton()->isEnabled());
    // The end of the tests and the arrival of the summary are separate states, so both are awaited
    // before the final icons are read.
    ASSERT_TRUE(SpinUntil([&] { return !pane->isTestRunning() && pane->showsSummary(); }, 30000));
    // Row 3 is H.264 at 4096x2160, the size the tool was told to fail.
    EXPECT_EQ(ImageOf(Cell(*pane, 3, "Encoder")), QStringLiteral("AEHADNonSupport"));
    EXPECT_TRUE(pane->actionButton()->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(cachePath()));
}

TEST_F(HADPaneTest, TheSummaryShowsTheLargestPassingSizePerCodecAndTheCpuGroupsAlways4K) {
    struct Case {
        Strings failing;
        const char* h264;
        const char* h264Available;
        const char* h265;
        const char* h265Available;
    };
    // In the first case H.264 loses only 4K and falls to UHD, while H.265 loses everything. In the
    // second, H.265 fails at UHD but passes at 4K and still shows 4K: the largest passing size
    // counts, even with a gap below it.
    const Case cases[] = {
        {{"scale=4096:2160", "hevc_vaapi"}, "UHD (3840x2160)", "AEHADSupport", "N/A", "AEHADNonSupport"},
        {{"scale=3840:2160", "h264_vaapi"}, "N/A", "AEHADNonSupport", "4K (4096x2160)", "AEHADSupport"},
        {{}, "4K (4096x2160)", "AEHADSupport", "4K (4096x2160)", "AEHADSupport"},
    };
    for (const Case& c : cases) {
        // Without this the next manager would read the previous case's results, and the pane would
        // open with a summary before its own run.
        std::filesystem::remove(cachePath());
        writeTool(c.failing, "0");
        auto manager = makeManager();
        auto pane = makePane(*manager);
        RunToEnd(*pane);
        ASSERT_TRUE(pane->showsSummary());
        const auto& h264 = pane->group(HADPreferenceViewController::kH264);
        const auto& h265 = pane->group(HADPreferenceViewController::kH265);
        EXPECT_EQ(h264.maxResLabel->text(), QString::fromLatin1(c.h264));
        EXPECT_EQ(ImageOf(h264.availableView), QString::fromLatin1(c.h264Available));
        EXPECT_EQ(ImageOf(h264.stateView), QString::fromLatin1(c.h264Available));
        EXPECT_EQ(h265.maxResLabel->text(), QString::fromLatin1(c.h265));
        EXPECT_EQ(ImageOf(h265.availableView), QString::fromLatin1(c.h265Available));
        EXPECT_EQ(ImageOf(h265.stateView), QString::fromLatin1(c.h265Available));
        // The CPU groups stay the same in each case, including those where the tool fails.
        for (auto which : {HADPreferenceViewController::kH264CPU, HADPreferenceViewController::kH265CPU}) {
            const auto& cpu = pane->group(which);
            EXPECT_EQ(cpu.maxResLabel->text(), QStringLiteral("4K (4096x2160)"));
            EXPECT_EQ(ImageOf(cpu.availableView), QStringLiteral("AEHADSupport"));
            EXPECT_EQ(ImageOf(cpu.stateView), QStringLiteral("AEHADSupport"));
        }
    }
}

TEST_F(HADPaneTest, ACachedResultShowsTheSummaryAtOnceWithoutSliding) {
    writeTool({"hevc_vaapi"}, "0");
    {
        // The inner block destroys the first pane and its manager, so the second pane can get the
        // results only from the file.
        auto manager = makeManager();
        auto first = makePane(*manager);
        RunToEnd(*first);
    }
    ASSERT_TRUE(std::filesystem::exists(cachePath()));
    auto manager = makeManager();  // reads the cache
    ASSERT_TRUE(manager->detected());
    // The long slide is deliberate: if the pane animated a cached summary, its position would not
    // yet be (0, 0) when checked below.
    auto pane = makePane(*manager, 700);
    EXPECT_TRUE(pane->showsSummary());
    EXPECT_EQ(pane->nextStepView()->pos(), QPoint(0, 0));
    EXPECT_EQ(pane->group(HADPreferenceViewController::kH264).maxResLabel->text(), QStringLiteral("4K (4096x2160)"));
    EXPECT_EQ(pane->group(HADPreferenceViewController::kH265).maxResLabel->text(), QStringLiteral("N/A"));
    // Fresh, untested configurations below the summary add nothing to it.
    for (const HADConfigRow& row : pane->formDatas()) {
        // The cached results feed the summary only; the table's own rows stay at -1 until a new
        // run.
        EXPECT_EQ(row.allowEncode, -1);
    }
    // As wide as the preferences window shows it, and narrower: no title runs under the marks or
    // values beside it; a title without room on one line wraps.
    pane->show();
    for (const int width : {700, 604, 520}) {
        pane->resize(width, 560);
        // Lets the resize take effect, so the geometry read below belongs to this width.
        QCoreApplication::processEvents();
        for (auto which : {HADPreferenceViewController::kH264, HADPreferenceViewController::kH264CPU,
                           HADPreferenceViewController::kH265, HADPreferenceViewController::kH265CPU}) {
            const auto& g = pane->group(which);
            for (const QLabel* title : {g.maxResTitleLabel, g.availableTitleLabel, g.stateTitleLabel}) {
                SCOPED_TRACE(title->text().toStdString() + " at " + std::to_string(width));
                EXPECT_TRUE(title->wordWrap() || title->width() >= title->fontMetrics().horizontalAdvance(title->text()));
                // Each title is compared with all three values of its group, not just its own, so
                // a wide title cannot reach into the value column on any line.
                for (const QLabel* value : {g.maxResLabel, g.availableView, g.stateView}) {
                    EXPECT_LT(title->geometry().right(), value->geometry().left());
                }
            }
        }
    }
}

// SummarizeGroup is called without a pane, so its rules can be checked on hand-made rows. In these
// rows -1 means untested, 0 no and 1 yes.
TEST(HADPaneSummary, UntestedConfigurationsCountForNothingAndAvailabilityIsOred) {
    auto row = [](const char* dims, int64_t available, int64_t encode, int64_t decode) {
        HADConfigRow r;
        r.dims = QString::fromLatin1(dims);
        r.available = available;
        r.allowEncode = encode;
        r.allowDecode = decode;
        return r;
    };
    struct Case {
        std::optional<HADConfigRow> config;
        std::vector<HADConfigRow> merged;
        const char* resolution;
        bool available;
        bool allowed;
    };
    // With 1080P and UHD passing and 4K failing, the result is UHD, available and allowed. A row
    // that only decodes is enough for "allowed" and its size, yet "available" stays false because
    // it comes from its own field. An available row that neither encodes nor decodes gives "N/A"
    // with available true. The optional configuration counts alongside the merged rows, as the
    // second case shows.
    const Case cases[] = {
        {std::nullopt, {row("1080P", -1, -1, -1), row("UHD", -1, -1, -1)}, "N/A", false, false},
        {row("UHD", 1, 1, 1), {row("1080P", -1, -1, -1)}, "UHD", true, true},
        {std::nullopt, {row("1080P", 1, 1, 1), row("UHD", 1, 1, 1), row("4K", 0, 0, 0)}, "UHD", true, true},
        {std::nullopt, {row("1080P", 0, 0, 1)}, "1080P", false, true},
        {std::nullopt, {row("1080P", 1, 0, 0)}, "N/A", true, false},
        {row("4K", 0, 0, 0), {}, "N/A", false, false},
    };
    for (const Case& c : cases) {
        const HADGroupResult r = HADPreferenceViewController::SummarizeGroup(c.config, c.merged);
        EXPECT_EQ(r.maxResolution, QString::fromLatin1(c.resolution));
        EXPECT_EQ(r.available, c.available);
        EXPECT_EQ(r.allowed, c.allowed);
    }
}

TEST_F(HADPaneTest, TitlesNameTheEngineAndAGroupsLabelsShareTheWidestWidth) {
    const std::string bundle = dir / "bundle";
    std::filesystem::create_directories(bundle);
    // Only these two texts are translated, and one is made very long so that it sets the width of
    // its group's titles.
    std::ofstream(bundle + "/de.json") << R"json({"Available": "Verfügbarkeit der Hardwarebeschleunigung insgesamt",
        "Hardware Info by %@": "Hardware-Info von %@"})json";
    SetLanguageBundleLanguage("de");
    ASSERT_TRUE(LoadLanguageBundle(bundle));
    writeTool({});
    auto manager = makeManager();
    auto pane = makePane(*manager);
    // Switched back before the checks, which shows that the pane keeps the texts it was built
    // with. It also leaves later tests in English even if an assertion below ends this one early.
    SetLanguageBundleLanguage("en");
    LoadLanguageBundle(bundle);  // no English table: keys are their own translation again

    EXPECT_EQ(pane->titleLabel()->text(), QStringLiteral("Hardware-Info von ") + AppBundleName());
    for (auto which : {HADPreferenceViewController::kH264, HADPreferenceViewController::kH264CPU,
                       HADPreferenceViewController::kH265, HADPreferenceViewController::kH265CPU}) {
        const auto& g = pane->group(which);
        const QString engine = which == HADPreferenceViewController::kH264 || which == HADPreferenceViewController::kH265
                                   ? QStringLiteral(" (GPU)")
                                   : QStringLiteral(" (CPU)");
        EXPECT_EQ(g.availableTitleLabel->text(), QStringLiteral("Verfügbarkeit der Hardwarebeschleunigung insgesamt") + engine);
        EXPECT_TRUE(g.stateTitleLabel->text().endsWith(engine));
        // The resolution title carries no engine name, unlike the other two.
        EXPECT_FALSE(g.maxResTitleLabel->text().endsWith(engine));
        const int wide = g.availableTitleLabel->fontMetrics().horizontalAdvance(g.availableTitleLabel->text());
        // Whole on one line, or wrapped where its box leaves less room.
        EXPECT_TRUE(g.availableTitleLabel->width() >= wide || g.availableTitleLabel->wordWrap());
        // The longest title sets the width, and the shorter ones take it over so that the values
        // beside them line up.
        EXPECT_EQ(g.maxResTitleLabel->width(), g.availableTitleLabel->width());
        EXPECT_EQ(g.stateTitleLabel->width(), g.availableTitleLabel->width());
        // Equal minimum and maximum widths keep the layout from stretching or shrinking one title
        // apart from the others.
        EXPECT_EQ(g.maxResTitleLabel->minimumWidth(), g.maxResTitleLabel->maximumWidth()) << "pinned";
    }
    // The registered and trademark signs, the model number and the "CPU @" part are dropped, and
    // the speed moves to the front.
    EXPECT_EQ(pane->cpuInfoLabel()->text(), QStringLiteral("3.20 GHz Intel Core i7"));
    EXPECT_EQ(pane->osVersionLabel()->text().isEmpty(), false);
    // The graphics line names the GL renderer, as the first-run view does (llvmpipe here, on EGL).
    std::string vendor;
    std::string renderer;
    ASSERT_TRUE(CurrentGLRenderer(&vendor, &renderer));
    EXPECT_TRUE(pane->gpuInfoLabel()->text().startsWith(QString::fromStdString(renderer)))
        << pane->gpuInfoLabel()->text().toStdString() << " / " << renderer;
}

TEST_F(HADPaneTest, ClosingOrDeletingMidRunEndsFfmpegAndTheThreadAndCachesNothing) {
    // A cache from an earlier series, which a cut run must leave as it is.
    writeTool({}, "0");
    {
        auto manager = makeManager();
        auto first = makePane(*manager);
        RunToEnd(*first);
    }
    const std::string before = ReadText(cachePath());
    ASSERT_FALSE(before.empty());
    // Both ways of cutting a run short go through the same steps; only the close leaves a pane to
    // look at afterwards.
    for (bool deleteIt : {false, true}) {
        // At 30 seconds the tool cannot end by itself within the limits below, so if it
        // disappears, the pane has ended it.
        writeTool({}, "30", true);
        // A pid left over from an earlier tool would satisfy the wait below at once and name the
        // wrong process.
        std::filesystem::remove(dir / "pid");
        auto manager = makeManager();
        // The pane inside a window, as the preferences show it (on another pane's page first).
        QWidget window;
        auto pane = makePane(*manager);
        pane->setParent(&window);
        QWidget otherPage(&window);
        window.show();
        QTest::mouseClick(pane->actionButton(), Qt::LeftButton);
        // The shell creates the file before echo fills it, so existing is not enough; the pid has
        // to be in it before it can be parsed.
        ASSERT_TRUE(SpinUntil([&] { return std::filesystem::exists(dir / "pid") && !ReadText(dir / "pid").empty(); }, 10000));
        // Another page chosen in the same window leaves the test running.
        pane->hide();
        otherPage.show();
        EXPECT_TRUE(pane->isTestRunning());
        pane->show();
        const pid_t tool = std::stoi(ReadText(dir / "pid"));
        const auto start = std::chrono::steady_clock::now();
        if (deleteIt) {
            pane.reset();
        } else {
            // The checks that follow run without the event loop, so the run must be over by the
            // time hide() returns.
            window.hide();  // the window closes
            EXPECT_FALSE(pane->isTestRunning());
            EXPECT_TRUE(pane->actionButton()->isEnabled());
            EXPECT_FALSE(pane->runningTest());
        }
        const auto took = std::chrono::steady_clock::now() - start;
        // Less than a second against a 30 second sleep: the tool is stopped, not waited out.
        EXPECT_LT(took, std::chrono::seconds(1)) << (deleteIt ? "delete" : "close");
        // The fake ffmpeg (its shell and its sleep) is gone.
        EXPECT_TRUE(SpinUntil([&] { return ::kill(tool, 0) != 0; }, 1000)) << "the tool still runs";
        EXPECT_EQ(ReadText(cachePath()), before) << "the cut series cached nothing";
        if (!deleteIt) {
            // Any result still queued for the pane is delivered now, so the rows are checked after
            // the last moment at which a cut run could change them.
            QCoreApplication::processEvents();
            for (const HADConfigRow& row : pane->formDatas()) {
                EXPECT_EQ(row.allowEncode, -1) << "the cut results are not shown";
            }
        }
    }
}
