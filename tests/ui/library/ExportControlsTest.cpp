// The export windows' own controls on offscreen widgets: the option box that swallows clicks, the
// check box's title colours and the progress bar's drawing and redraw strips; and where the default
// export services send reveals, shutdowns, links and the finish sound.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "controls/SystemSession.h"
#include "controls/WebLinks.h"
#include "library/ExportControls.h"
#include "library/ExportServices.h"
#include "support/SpinEventLoop.h"

namespace {

// Freezing is checked through childAt: the cover must be the topmost child at a point, above
// controls that were there before it and those added later, and it must go again on thawing.
TEST(ExportControls, ABoxIgnoringEventsLetsNoClickThrough) {
    ExportBox box;
    box.resize(200, 100);
    auto* layout = new QVBoxLayout(&box);
    auto* button = new QPushButton(QStringLiteral("Inside"), &box);
    layout->addWidget(button);
    box.show();
    // The layout gives the button its geometry when the box is shown, and childAt skips hidden
    // widgets, so the centre is read only after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    const QPoint centre = button->geometry().center();
    box.setIgnoreEvent(true);
    // The click goes to whichever child is topmost at the centre, so the same call reaches the
    // cover while frozen and the button afterwards; QPoint(5, 5) is relative to that child.
    QTest::mouseClick(box.childAt(centre), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);
    EXPECT_NE(box.childAt(centre), button) << "the cover lies over the controls";
    // A control added while frozen stays below the cover.
    auto* later = new QPushButton(QStringLiteral("Later"), &box);
    later->setGeometry(0, 0, 50, 20);
    // A child added to a parent already on screen stays hidden until shown; without this call
    // childAt would skip it and the next check would prove nothing.
    later->show();
    EXPECT_NE(box.childAt(QPoint(10, 10)), later);
    box.setIgnoreEvent(false);
    QTest::mouseClick(box.childAt(centre), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
}

TEST(ExportControls, CheckBoxTitleColoursFollowStateAndEnabled) {
    ExpCheckButton box(QStringLiteral("Title"));
    EXPECT_EQ(box.titleColor(), QColor(0xDD, 0xDD, 0xDD));
    box.setChecked(true);
    EXPECT_EQ(box.titleColor(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(box.palette().color(QPalette::Active, QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
    // The text reads as 0xRRGGBB and takes effect at once on a box that is already checked.
    box.setOnColorStr(QStringLiteral("0x112233"));
    EXPECT_EQ(box.titleColor(), QColor(0x11, 0x22, 0x33));
    // Disabled wins over the checked state: the title is dark grey both with the custom colour set
    // and after unchecking.
    box.setEnabled(false);
    EXPECT_EQ(box.titleColor(), QColor(Qt::darkGray));
    box.setChecked(false);
    EXPECT_EQ(box.titleColor(), QColor(Qt::darkGray));
    EXPECT_EQ(box.palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::darkGray));
}

TEST(ExportControls, ProgressBarDrawsItsFractionAndRedrawsOnlyTheChangedStrip) {
    ExpProgressBar bar;
    bar.resize(200, 10);
    bar.setMinValue(0);
    bar.setMaxValue(100);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Taking the strips also empties the list, so those recorded during set-up don't count below.
    bar.takeInvalidatedStrips();

    bar.setCurrentValue(10.0);
    bar.setCurrentValue(20.0);
    std::vector<QRect> strips = bar.takeInvalidatedStrips();
    ASSERT_EQ(strips.size(), 2u);
    // From 0 to 10 of 100 on 200 px the edge moves from 0 to 20; with one pixel more on each side
    // the strip runs from -1 to 21, 22 wide.
    EXPECT_EQ(strips[0], QRect(-1, 0, 22, 10));
    EXPECT_EQ(strips[1], QRect(19, 0, 22, 10));
    bar.setCurrentValue(20.00001);
    bar.setCurrentValue(20.0);
    EXPECT_TRUE(bar.takeInvalidatedStrips().empty());
    EXPECT_DOUBLE_EQ(bar.currValue(), 20.0);

    QImage image = bar.grab().toImage();
    // At 20 of 100 the fill covers 40 px, columns 0 to 39; column 41 onwards shows the background.
    EXPECT_EQ(QColor(image.pixel(10, 5)), QColor(0x16, 0x68, 0xE5));
    EXPECT_EQ(QColor(image.pixel(39, 5)), QColor(0x16, 0x68, 0xE5));
    EXPECT_EQ(QColor(image.pixel(41, 5)), QColor(0x1F, 0x1F, 0x1F));
    EXPECT_EQ(QColor(image.pixel(199, 5)), QColor(0x1F, 0x1F, 0x1F));

    // Above the maximum the bar is full, below the minimum empty.
    bar.setCurrentValue(250.0);
    EXPECT_DOUBLE_EQ(bar.currValue(), 100.0);
    EXPECT_EQ(bar.filledWidth(), 200);
    bar.setCurrentValue(-3.0);
    EXPECT_DOUBLE_EQ(bar.currValue(), 0.0);
    EXPECT_EQ(bar.filledWidth(), 0);
    // A range off zero fills by the value above the minimum; an empty range draws nothing.
    bar.setMinValue(50);
    bar.setMaxValue(150);
    bar.setCurrValue(100);
    // (100 - 50) / (150 - 50) is half of the 200 px.
    EXPECT_EQ(bar.filledWidth(), 100);
    bar.setMaxValue(50);
    EXPECT_EQ(bar.filledWidth(), 0);
    image = bar.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(1, 5)), QColor(0x1F, 0x1F, 0x1F));
}

}  // namespace

namespace {

// Keeps each opened link in order, but only the latest list of revealed files.
struct ExportControlsRecordingOpener : UrlOpener {
    bool openUrl(const QUrl& url) override {
        opened.push_back(url.toString());
        return true;
    }
    void revealFiles(const QStringList& paths) override { revealed = paths; }
    std::vector<QString> opened;
    QStringList revealed;
};

// Only shutDown returns 0, and it counts its calls; a service that logged out or restarted instead
// would return 1 and fail the check.
struct RecordingSession : SystemSession {
    int logOut() override { return 1; }
    int restart() override { return 1; }
    int shutDown() override { return ++shutdowns, 0; }
    int shutdowns = 0;
};

// The default services reach the process's opener and session (which tests replace) and play the
// finish sound through the audio output (the silent sink here).
TEST(ExportServicesDefault, RevealShutdownLinkAndSoundGoThroughTheProcessServices) {
    ExportControlsRecordingOpener opener;
    RecordingSession session;
    SetUrlOpener(&opener);
    SetSystemSession(&session);
    ExportServices& services = CurrentExportServices();
    services.revealFiles({QStringLiteral("/tmp/a.mp4")});
    EXPECT_EQ(opener.revealed, QStringList{QStringLiteral("/tmp/a.mp4")});
    EXPECT_EQ(services.shutDown(), 0);
    EXPECT_EQ(session.shutdowns, 1);
    services.openGuideLink(QStringLiteral("https://example.org/guide"));
    EXPECT_EQ(opener.opened, (std::vector<QString>{"https://example.org/guide"}));
    // The registered pointers refer to locals of this test, so both are cleared before it returns.
    // The checks above are EXPECTs, which let a failing test still get here.
    SetUrlOpener(nullptr);
    SetSystemSession(nullptr);

    // The frame counter runs on across sounds, so progress is measured from its value before the
    // call; 4410 frames are a tenth of a second at 44100 Hz.
    const unsigned long long before = FinishSoundFramesPlayed();
    services.playFinishSound();
    EXPECT_TRUE(SpinUntil([&] { return FinishSoundFramesPlayed() >= before + 4410; }, 3000));
    // Let the output close before the next test.
    SpinUntil([] { return false; }, 1000);
}

}  // namespace

namespace {

TEST(ExportServicesDefault, TheBundledFinishSoundIsReadAndDamagedWavesAreRefused) {
    const QByteArray wav = FinishSoundWav();
    const std::optional<PcmSound> sound = ReadPcmWav(wav);
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->sampleRate, 44100u);
    EXPECT_EQ(sound->channels, 1);
    // 26460 mono samples at 44100 Hz last 0.6 s.
    EXPECT_EQ(sound->samples.size(), 26460u);
    float peak = 0.0f;
    for (float s : sound->samples) {
        peak = std::max(peak, std::abs(s));
    }
    // The lower limit rules out a silent or nearly silent decode, the upper one samples that were
    // not scaled to full scale 1.
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, 1.0f);

    // A minimal stereo file, then damaged forms of it.
    auto le = [](QByteArray& out, uint32_t value, int bytes) {
        // Lowest byte first, as WAV stores numbers: 44100 (0xAC44) in four bytes becomes 44 AC 00
        // 00.
        for (int i = 0; i < bytes; ++i) {
            out.append(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    QByteArray good("RIFF");
    // The RIFF size leaves out the first 8 bytes: 52 - 8 = 44.
    le(good, 44, 4);
    good.append("WAVEfmt ");
    le(good, 16, 4);
    le(good, 1, 2);       // PCM
    le(good, 2, 2);       // stereo
    le(good, 44100, 4);
    // Bytes per second: 2 channels of 2 bytes make the 4-byte frame given next, times 44100.
    le(good, 44100 * 4, 4);
    le(good, 4, 2);
    le(good, 16, 2);      // bits
    good.append("data");
    le(good, 8, 4);
    for (uint32_t sample : {0x4000u, 0xc000u, 0x7fffu, 0x8000u}) {
        le(good, sample, 2);
    }
    // The damaged copies below patch fixed offsets, which hold only for this exact layout: 12 + 8
    // + 16 + 8 + 8 bytes.
    ASSERT_EQ(good.size(), 52);
    const std::optional<PcmSound> stereo = ReadPcmWav(good);
    ASSERT_TRUE(stereo.has_value());
    EXPECT_EQ(stereo->channels, 2);
    // Samples stay interleaved and are divided by 32768: 0x4000 is 16384, giving 0.5, and 0x8000
    // is -32768, giving exactly -1, while the largest positive value stays just below 1.
    EXPECT_EQ(stereo->samples, (std::vector<float>{0.5f, -0.5f, 32767.0f / 32768.0f, -1.0f}));
    QByteArray eightBit = good;
    // Offset 34 is the low byte of the bits per sample.
    eightBit[34] = 8;
    QByteArray pastEnd = good;
    // Offset 40 is the low byte of the data size, which now claims 127 bytes where 8 follow.
    pastEnd[40] = 0x7f;
    QByteArray noFormat = good;
    // Renaming the "fmt " chunk leaves sound data without a format that describes it.
    noFormat.replace(12, 4, "junk");
    // Thirty bytes end in the middle of the format chunk, which spans bytes 20 to 35.
    for (const QByteArray& bad : {QByteArray(), QByteArray("RIFF"), good.left(30), eightBit, pastEnd, noFormat,
                                  QByteArray(64, '\xff')}) {
        EXPECT_FALSE(ReadPcmWav(bad).has_value()) << bad.toHex().toStdString();
    }
}

}  // namespace
