// The first-run hardware view: its set-up and layout arithmetic, the test run over a fake ffmpeg (the
// GPU encoders are absent here) with the table's cells by state, the result panel and "Next Step".

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/LanguageBundle.h"
#include "controls/HADTableView.h"
#include "controls/HADTextDrawView.h"
#include "shell/HADFirstRunViewController.h"
#include "shell/HardwareAccelManager.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/SpinEventLoop.h"
#include "util/AppBundleName.h"

namespace {

using Group = HADFirstRunViewController::Group;

// The four pairs fit two rules: a fitted width under 190 gives 192, and from 190 on the button is
// the fitted width plus 6. The width therefore jumps from 192 to 196 between 189 and 190; a plain
// maximum of 192 and fitted + 6 would give 195 for 189 and fail here.
TEST(FirstRunLayout, ButtonWidthAndImageColumns) {
    const std::pair<int, int> widths[] = {{100, 192}, {189, 192}, {190, 196}, {300, 306}};
    for (const auto& [fitted, width] : widths) {
        EXPECT_EQ(FirstRunButtonWidth(fitted), width) << fitted;
    }
    // The images start 10 px past the widest title but not left of a floor, 260 with true and 602
    // with false. 251 + 10 = 261 just passes the first floor, while 480 + 10 = 490 stays under the
    // second and yields 602.
    EXPECT_EQ(FirstRunImageColumn(120, true), 260);
    EXPECT_EQ(FirstRunImageColumn(251, true), 261);
    EXPECT_EQ(FirstRunImageColumn(480, false), 602);
    EXPECT_EQ(FirstRunImageColumn(700, false), 710);
}

// Each test gets its own scratch folder holding the fake tool, the render node and the data
// folder, so runs share no cache. A test has to call WriteTool before it starts a run, because
// SetUp only sets the tool's path.
class FirstRunViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "nodes");
        std::ofstream(dir / "nodes/renderD128") << "";
        // Made here and not earlier: by now XDG_DATA_HOME points into the scratch folder, so
        // results cached in the user's own data folder stay out of the test.
        manager = std::make_unique<HardwareAccelManager>();
        manager->setFfmpegProgramForTesting(dir / "ffmpeg");
        manager->setRenderNodeFolderForTesting(dir / "nodes");
    }
    // A fake tool that takes a moment, records each call and exits 1 for the scale filters given.
    void WriteTool(const std::vector<std::string>& failing) {
        std::ofstream out(dir / "ffmpeg");
        // The call is recorded before the exit code is decided, so failing calls count too. The
        // short sleep keeps a run going long enough for a test to look at the running state.
        out << "#!/bin/sh\nsleep 0.2\necho call >> '" << (dir / "calls") << "'\n";
        for (const std::string& scale : failing) {
            // "$*" joins the arguments into one string, and the quoted text may match anywhere in
            // it. "scale=" thus fails every call with a scale filter of that form, "scale=4096"
            // only those of that width, and a codec name works just as well.
            out << "case \"$*\" in *'" << scale << "'*) exit 1;; esac\n";
        }
        out << "exit 0\n";
        // Closed before the tool is run: this flushes the script, and Linux refuses to execute a
        // file that is still open for writing.
        out.close();
        ::chmod((dir / "ffmpeg").c_str(), 0755);
    }
    // Counts one line per started tool. If the tool never ran, the file is missing, the first
    // getline fails and the result is 0.
    int Calls() const {
        std::ifstream in(dir / "calls");
        int lines = 0;
        for (std::string line; std::getline(in, line);) {
            ++lines;
        }
        return lines;
    }
    static QString Image(const QLabel* label) { return HADFirstRunViewController::ImageNameOf(label); }
    // Encoder, decoder and status marks are expected to agree, so one image name serves all three.
    // The group's number is added to a failure message to tell which call failed.
    void ExpectGroup(HADFirstRunViewController& view, Group group, const QString& dims, const QString& image) {
        const auto& g = view.group(group);
        EXPECT_EQ(g.maxResLabel->text(), dims) << group;
        EXPECT_EQ(Image(g.encoderImageView), image) << group;
        EXPECT_EQ(Image(g.decoderImageView), image) << group;
        EXPECT_EQ(Image(g.statusImageView), image) << group;
    }

    // Declared first because the next member's initializer uses it; destruction runs in reverse,
    // so the folder also outlives the manager.
    ScratchDir dir;
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").c_str()};
    std::unique_ptr<HardwareAccelManager> manager;
};

TEST_F(FirstRunViewTest, ReadyStateAndLayout) {
    WriteTool({});
    HADFirstRunViewController controller(manager.get());
    QWidget* view = controller.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller.view(), view) << "made once";
    EXPECT_EQ(controller.titleLabel()->text(), QStringLiteral("Hardware Info by %1").arg(AppBundleName()));
    EXPECT_FALSE(controller.cpuLabel()->text().isEmpty());
    EXPECT_FALSE(controller.osLabel()->text().isEmpty());
    // The graphics line names the GL renderer (llvmpipe here, on EGL).
    std::string vendor;
    std::string renderer;
    ASSERT_TRUE(CurrentGLRenderer(&vendor, &renderer));
    // Only the start is compared, since the label may carry more text after the renderer's name.
    EXPECT_TRUE(controller.gpuLabel()->text().startsWith(QString::fromStdString(renderer)))
        << controller.gpuLabel()->text().toStdString() << " / " << renderer;
    EXPECT_NE(controller.gpuLabel()->text(), "N/A");
    // Sources are ordered by codec, then size: index 2 is the last H.264 size and index 3 the
    // first H.265 one. Table row 0 is the header, so source i sits in row i + 1.
    ASSERT_EQ(controller.testSources().size(), 6u);
    EXPECT_EQ(controller.testSources()[2]->dims(), "4K (4096x2160)");
    EXPECT_EQ(controller.testSources()[3]->codec(), "H.265");
    QTableWidget* table = controller.formView();
    ASSERT_EQ(table->rowCount(), 7);
    EXPECT_EQ(table->rowHeight(0), 44);
    EXPECT_EQ(table->rowHeight(1), 40);
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(controller.outcomeCellState(row, 3), "VEHADUndefinedIcon");
        EXPECT_EQ(controller.outcomeCellState(row, 4), "VEHADUndefinedIcon");
    }
    // A cell of another widget type gives a marker text instead of an empty string, so a failed
    // comparison tells a wrong cell from a text cell without a value.
    const auto cellText = [table](int row, int column) {
        auto* cell = dynamic_cast<HADTextDrawView*>(table->cellWidget(row, column));
        return cell != nullptr ? cell->stringValue().value_or(QString()) : QStringLiteral("<not a text cell>");
    };
    EXPECT_EQ(cellText(1, 2), "1080P (1920x1080)");
    EXPECT_EQ(cellText(4, 1), "main");
    EXPECT_EQ(cellText(0, 3), "Encoder");
    QPushButton* button = controller.actionButton();
    EXPECT_EQ(controller.actionTag(), 100);
    // The expected width is worked out from the button's own size hint, so the check holds
    // whatever font is in use.
    EXPECT_EQ(button->width(), FirstRunButtonWidth(button->sizeHint().width()));
    EXPECT_GE(button->height(), 40);
    EXPECT_EQ(button->x(), (view->width() - button->width()) / 2);
    for (Group g : {HADFirstRunViewController::kH264Gpu, HADFirstRunViewController::kH264Cpu}) {
        const auto& group = controller.group(g);
        EXPECT_TRUE(group.encoderTitleLabel->text().endsWith(g == HADFirstRunViewController::kH264Gpu ? "(GPU)" : "(CPU)"));
    }
    // "Next Step" before the results, or without a finish block: nothing.
    bool finished = false;
    controller.buttonClicked();  // tag 100 runs the test; see below for the run itself
    EXPECT_TRUE(controller.runningTest());
    // The tag moves from 100 to 200 once the results are in, and the same handler then means "Next
    // Step". The event loop has to spin here, as the run finishes asynchronously.
    ASSERT_TRUE(SpinUntil([&] { return controller.actionTag() == 200; }, 20000));
    controller.buttonClicked();
    EXPECT_FALSE(finished);
    controller.setFinishBlock([&finished] { finished = true; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(finished);
}

TEST_F(FirstRunViewTest, LongTranslationsPushTheImageColumns) {
    WriteTool({});
    std::filesystem::create_directories(dir / "bundle");
    std::ofstream(dir / "bundle/de.json")
        << R"({"Encoder": "Hardwarebeschleunigter Videokodierer mit langem Namen", "Status": "Zustand"})";
    // The language is set before loading because it selects which table, here de.json, is read
    // from the folder. The controller comes after both, so its titles are built from the German
    // texts.
    SetLanguageBundleLanguage("de");
    ASSERT_TRUE(LoadLanguageBundle(dir / "bundle"));
    HADFirstRunViewController controller(manager.get());
    controller.view();
    for (int g = 0; g < HADFirstRunViewController::kGroupCount; ++g) {
        const auto& group = controller.group(static_cast<Group>(g));
        EXPECT_TRUE(group.encoderTitleLabel->text().startsWith("Hardwarebeschleunigter"));
        // The right edge of the widest of the three titles decides the column for the whole group,
        // so the images stay aligned below each other.
        const int right = std::max({group.encoderTitleLabel->x() + group.encoderTitleLabel->width(),
                                    group.decoderTitleLabel->x() + group.decoderTitleLabel->width(),
                                    group.statusTitleLabel->x() + group.statusTitleLabel->width()});
        // The GPU groups come before kH264Cpu in the enum, so a smaller index means the left
        // column with its floor of 260.
        const int floor = g < HADFirstRunViewController::kH264Cpu ? 260 : 602;
        // Makes sure the translation is long enough to pass the floor; otherwise the next checks
        // would not show the titles pushing the images.
        EXPECT_GT(right + 10, floor) << g;
        EXPECT_EQ(group.encoderImageView->x(), right + 10) << g;
        EXPECT_EQ(group.statusImageView->x(), right + 10) << g;
    }
    // The language is global to the process, so it is put back for later tests. The new controller
    // then has short titles, and its images fall back to the floors 260 and 602.
    SetLanguageBundleLanguage("en");
    LoadLanguageBundle(dir / "bundle");
    HADFirstRunViewController plain(manager.get());
    plain.view();
    EXPECT_EQ(plain.group(HADFirstRunViewController::kH265Gpu).encoderImageView->x(), 260);
    EXPECT_EQ(plain.group(HADFirstRunViewController::kH265Cpu).decoderImageView->x(), 602);
}

TEST_F(FirstRunViewTest, WithoutWorkingEncodersAllRowsFailAndThePanelSlidesIn) {
    // This pattern makes each of the six calls fail, whatever its codec or size.
    WriteTool({"scale="});
    HADFirstRunViewController controller(manager.get());
    QWidget* view = controller.view();
    view->show();
    QTest::mouseClick(controller.actionButton(), Qt::LeftButton);
    // Checked before the event loop runs again: the click itself must disable the button and put
    // spinners even into the last row, whose test has not begun.
    EXPECT_FALSE(controller.actionButton()->isEnabled());
    EXPECT_EQ(controller.outcomeCellState(6, 3), "spinner");
    // A second click meanwhile starts nothing.
    controller.runTest();
    controller.buttonClicked();
    ASSERT_TRUE(SpinUntil([&] { return controller.actionTag() == 200; }, 20000));
    // One call per configuration: failures are not retried, and the two extra starts above added
    // none.
    EXPECT_EQ(Calls(), 6);
    EXPECT_TRUE(controller.actionButton()->isEnabled());
    EXPECT_EQ(controller.actionButton()->text(), "Next Step");
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(controller.outcomeCellState(row, 3), "AEHADNonSupport");
        EXPECT_EQ(controller.outcomeCellState(row, 4), "AEHADNonSupport");
    }
    ExpectGroup(controller, HADFirstRunViewController::kH264Gpu, "N/A", "AEHADNonSupport");
    ExpectGroup(controller, HADFirstRunViewController::kH265Gpu, "N/A", "AEHADNonSupport");
    // The CPU groups do not follow the test run; they show 4K as supported although every call
    // failed.
    ExpectGroup(controller, HADFirstRunViewController::kH264Cpu, "4K (4096x2160)", "AEHADSupport");
    ExpectGroup(controller, HADFirstRunViewController::kH265Cpu, "4K (4096x2160)", "AEHADSupport");
    // A series in which nothing passed is still a finished result, so it counts as detected and is
    // written to the cache.
    EXPECT_TRUE(manager->detected());
    EXPECT_TRUE(std::filesystem::exists(dir / "data/Morvanta/Framewick/hwaccel"));
    // The panel slides in from the right within the animation's 0.7 s; the table leaves.
    QWidget* panel = controller.resultView();
    EXPECT_EQ(panel->parentWidget(), controller.detailContainer());
    // The table being hidden marks the end of the slide, so the panel's final position and size
    // are read only after that.
    ASSERT_TRUE(SpinUntil([&] { return !controller.formView()->isVisible(); }, 5000));
    EXPECT_EQ(panel->pos(), QPoint(0, 0));
    EXPECT_EQ(panel->size(), controller.detailContainer()->size());
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(FirstRunViewTest, TheLargestPassingSizeShowsPerCodec) {
    // 4K fails for both codecs and H.265 fails at all sizes. H.264 is left with 1080P and UHD, so
    // its group shows UHD, while row 2 passes and row 3 fails.
    WriteTool({"scale=4096", "hevc_vaapi"});
    HADFirstRunViewController controller(manager.get());
    controller.view();
    controller.buttonClicked();
    ASSERT_TRUE(SpinUntil([&] { return controller.actionTag() == 200; }, 20000));
    ExpectGroup(controller, HADFirstRunViewController::kH264Gpu, "UHD (3840x2160)", "AEHADSupport");
    ExpectGroup(controller, HADFirstRunViewController::kH265Gpu, "N/A", "AEHADNonSupport");
    EXPECT_EQ(controller.outcomeCellState(2, 3), "AEHADSupport");
    EXPECT_EQ(controller.outcomeCellState(3, 4), "AEHADNonSupport");
}

}  // namespace
