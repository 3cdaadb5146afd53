// The LUTs of the video wrapper over a real clip and the real LUT manager (its shipped OpenColor
// folder in a scratch data folder, builds on the EGL compile context): the clip's choice and its
// strength, the catalogue as value objects, imports at once and on the manager's thread with their
// news, and a released wrapper hearing nothing of a later import.
#include <gtest/gtest.h>

#include <QUrl>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PropertyWrapperFixture.h"
#include "attr/IVideoAttribute.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "gl/ShaderCompiler.h"
#include "support/LutFixtures.h"
#include "support/ScratchDir.h"
#include "support/SpinEventLoop.h"
#include "vfilter/CVideoLUT.h"

namespace proptest {
namespace {

// Sample colour function for generated LUT files: 0.25 becomes 0.75 and black becomes white, so
// the table is clearly different from one that leaves colours alone.
std::array<double, 3> Invert(double r, double g, double b) {
    return {1.0 - r, 1.0 - g, 1.0 - b};
}

class LutWrapper : public PropertyWrapperTest {
protected:
    void SetUp() override {
        PropertyWrapperTest::SetUp();
        // When the base has skipped or failed, the environment stays null and the LUT manager is
        // not loaded.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The environment supplies the data folder, so it has to exist before the manager loads
        // its configuration.
        env = std::make_unique<fwtest::LutEnvironment>(dir.path(), FW_TEST_STAGE_DIR);
        // Loading builds on the compile context, which must be current on this thread meanwhile.
        // It is released right after, because a GL context can be current on one thread at a time
        // and imports run on another.
        ShaderCompiler::instance().makeCurrent();
        LutMgr::instance().loadConfig();
        ShaderCompiler::instance().doneCurrent();
        ASSERT_TRUE(LutMgr::instance().isConfigLoaded());
        // Without the delay the imports that run on the manager's thread finish sooner, which
        // keeps the waits below short.
        LutMgr::instance().setImportDelay(std::chrono::milliseconds(0));
    }
    // The order matters: first the import thread is joined, then the base lets go of its objects,
    // and the environment goes last because the manager works on its folder. After a skipped SetUp
    // the last step resets a null pointer and does nothing.
    void TearDown() override {
        LutMgr::instance().stop();
        PropertyWrapperTest::TearDown();
        env.reset();
    }
    // Every call places a new clip, so two calls give two wrappers on different clips. A failed
    // placement is recorded here and returned as null, so the caller has to check before using the
    // result.
    std::shared_ptr<VideoPropertyMgrWrapper> Video() {
        PropertyClip* clip = Place("v4", kMainRow, 0.0);
        auto w = clip != nullptr ? VideoPropertyMgrWrapper::create(player, clip) : nullptr;
        EXPECT_NE(w, nullptr);
        return w;
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir / name;
        fwtest::writeText(path, text);
        return path;
    }

    ScratchDir dir;
    // Held by pointer so that it can be made after the base's SetUp and destroyed at a chosen
    // point in TearDown.
    std::unique_ptr<fwtest::LutEnvironment> env;
};

TEST(LutValueObjects, TitlesLoseTheirGroupPrefixAndNoneIsAFavourite) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Z-Word", "Word"}, {"Warm", "Warm"}, {"Z-Two-Parts", "Two-Parts"}, {"-Lead", "Lead"}, {"", ""}};
    // The text up to and including the first hyphen is dropped. "Z-Two-Parts" therefore keeps its
    // second hyphen and becomes "Two-Parts", "-Lead" loses just the hyphen, and "Warm" has none
    // and stays whole.
    for (const auto& [localized, title] : cases) {
        LutDescriptor d;
        d.name = "key";
        d.localizedName = localized;
        const VideoLutWrapper lut = VideoLutWrapper::fromDescriptor(d);
        EXPECT_EQ(lut.title, QString::fromUtf8(title)) << localized;
        EXPECT_EQ(lut.lutID, QStringLiteral("key")) << "the name stays the key";
        EXPECT_TRUE(lut.thumbnail.isNull());
    }
    LutDescriptor d{"Z-film", "Z-film", true, true, "/t/film.png", {"Mine", "Warm ones"}};
    const VideoLutWrapper film = VideoLutWrapper::fromDescriptor(d);
    EXPECT_TRUE(film.favorite);
    EXPECT_TRUE(film.canBeDelete);
    EXPECT_FALSE(film.newitem);
    EXPECT_EQ(film.thumbnail, QStringLiteral("/t/film.png"));
    EXPECT_EQ(film.categories, (QStringList{QStringLiteral("Mine"), QStringLiteral("Warm ones")}));

    // "None" is an ordinary list entry whose identifier is the same word that getLut() returns
    // when a clip has no LUT. It cannot be deleted.
    const VideoLutWrapper none = VideoLutWrapper::NoneObject();
    EXPECT_EQ(none.lutID, QStringLiteral("None"));
    EXPECT_EQ(none.title, QStringLiteral("None"));
    EXPECT_TRUE(none.favorite);
    EXPECT_FALSE(none.canBeDelete);
    EXPECT_TRUE(none.thumbnail.isNull());
    EXPECT_TRUE(none.categories.isEmpty());
}

TEST_F(LutWrapper, TheClipsLutStrengthAndTheCatalogue) {
    auto w = Video();
    ASSERT_NE(w, nullptr);
    const QList<VideoLutWrapper> luts = w->allLuts();
    ASSERT_FALSE(luts.isEmpty()) << "the shipped catalogue";
    const std::vector<LutDescriptor> engine = w->c_videoAttribute()->getAllLuts();
    qsizetype named = 0;
    // The wrapper leaves out engine entries without a name, since the name is the identifier a
    // caller would select by. The expected count therefore skips them as well.
    for (const LutDescriptor& d : engine) {
        named += d.name.empty() ? 0 : 1;
    }
    EXPECT_EQ(luts.size(), named);
    const QString shipped = luts.front().lutID;
    for (const VideoLutWrapper& lut : luts) {
        EXPECT_FALSE(lut.lutID.isEmpty());
    }

    // The choice: "None" and null clear it, a name of the catalogue selects, an unknown one clears.
    EXPECT_EQ(w->getLut(), QStringLiteral("None"));
    // Taken before the choices are made, so the comparison after the loop shows that setLut() did
    // not trigger a refresh by itself.
    const int refreshes = Refreshes();
    struct Case {
        QString set;
        QString read;
    };
    // The shipped LUT is chosen again between the null case and "None", so both of these have a
    // real choice to clear.
    for (const Case& c : {Case{shipped, shipped}, Case{QString(), QStringLiteral("None")},
                          Case{shipped, shipped}, Case{QStringLiteral("None"), QStringLiteral("None")},
                          Case{QStringLiteral("No such LUT"), QStringLiteral("None")}}) {
        w->setLut(c.set);
        EXPECT_EQ(w->getLut(), c.read) << c.set.toStdString();
    }
    EXPECT_EQ(Refreshes(), refreshes) << "the caller refreshes";

    // Strength: clamped to 0..1, "default" at 1.
    struct Strength {
        float set;
        float stored;
        bool isDefault;
    };
    // 1.5 is cut to 1.0 and so counts as the default, -2.0 is raised to 0.0 and does not, and 0.4
    // passes through unchanged.
    for (const Strength s :
         {Strength{1.5f, 1.0f, true}, Strength{0.4f, 0.4f, false}, Strength{-2.0f, 0.0f, false}}) {
        EXPECT_EQ(w->setStrength(s.set), s.isDefault) << s.set;
        // Starts as the opposite of the expected answer, so a getter that failed to write it would
        // be noticed.
        bool isDefault = !s.isDefault;
        EXPECT_FLOAT_EQ(w->getStrength(&isDefault), s.stored) << s.set;
        EXPECT_EQ(isDefault, s.isDefault) << s.set;
    }
    w->resetStrength();
    // The flag is optional, and a null pointer asks for the strength alone.
    EXPECT_FLOAT_EQ(w->getStrength(nullptr), 1.0f);

    // Favourites are the catalogue's.
    w->setFavorite(shipped, true);
    EXPECT_TRUE(w->isFavorite(shipped));
    // The shipped LUT was taken from the front of the list, so this also relies on a favourite
    // keeping its place there.
    EXPECT_TRUE(w->allLuts().front().favorite);
    w->setFavorite(shipped, false);
    EXPECT_FALSE(w->isFavorite(shipped));

    w->setLut(shipped);
    w->setStrength(0.3f);
    // Resetting the choice also puts the strength back, here from 0.3 to 1.0.
    w->resetLut();
    EXPECT_EQ(w->getLut(), QStringLiteral("None"));
    EXPECT_FLOAT_EQ(w->getStrength(nullptr), 1.0f);
}

TEST_F(LutWrapper, AnImportAtOnceBecomesTheClipsLutAndCanBeRemoved) {
    auto w = Video();
    ASSERT_NE(w, nullptr);
    // The returned string is the key and not the title: "Word.cube" is stored as "Z-Word", and the
    // title loses the prefix again. The import also selects the new LUT for the clip.
    const QString name = w->addLutFile(
        QString::fromStdString(Write("Word.cube", fwtest::cubeText(2, Invert))), QStringLiteral("Mine"));
    EXPECT_EQ(name, QStringLiteral("Z-Word"));
    EXPECT_EQ(w->getLut(), name);
    const QList<VideoLutWrapper> luts = w->allLuts();
    const auto it =
        std::find_if(luts.begin(), luts.end(), [&](const VideoLutWrapper& l) { return l.lutID == name; });
    ASSERT_NE(it, luts.end());
    EXPECT_EQ(it->title, QStringLiteral("Word"));
    EXPECT_TRUE(it->canBeDelete);
    EXPECT_EQ(it->categories, QStringList{QStringLiteral("Mine")});

    // An empty name is how a failed import is reported, whether the content cannot be read as a
    // LUT or, as in the next check, the file does not exist.
    EXPECT_EQ(w->addLutFile(QString::fromStdString(Write("junk.cube", "not a LUT\n")), QString()), QString())
        << "a file that is no LUT";
    EXPECT_TRUE(w->addLutFile(QString::fromStdString(dir / "missing.cube"), QString()).isEmpty());
    EXPECT_EQ(w->getLut(), name) << "a failed import leaves the choice";

    // Removing the clip's LUT from its only group deletes it and clears the choice.
    w->removeLut(name, QStringLiteral("Mine"));
    EXPECT_FALSE(LutMgr::instance().hasLut(name.toStdString()));
    EXPECT_EQ(w->getLut(), QStringLiteral("None"));
}

// What the load news brought, from the manager's import thread.
struct LoadNews {
    // Guards the lists and dones, which the import thread writes while the test polls them. calls
    // is atomic and can be read without the lock.
    std::mutex mutex;
    std::vector<std::pair<QString, bool>> progress;
    std::vector<double> fractions;
    QStringList imported;
    QStringList failed;
    int dones = 0;
    std::atomic<int> calls{0};
};

TEST_F(LutWrapper, ImportsOnTheManagersThreadReportEachFileAndAReleasedWrapperHearsNothing) {
    auto w = Video();
    ASSERT_NE(w, nullptr);
    // Both callbacks hold their own reference, so the record stays valid for a callback that is
    // still running while the test moves on.
    auto news = std::make_shared<LoadNews>();
    w->setLutLoadCallback(
        [news](const QString& name, bool ok, double fraction) {
            std::lock_guard<std::mutex> guard(news->mutex);
            news->progress.emplace_back(name, ok);
            news->fractions.push_back(fraction);
            ++news->calls;
        },
        [news](const QStringList& imported, const QStringList& failed) {
            std::lock_guard<std::mutex> guard(news->mutex);
            news->imported = imported;
            news->failed = failed;
            ++news->dones;
            ++news->calls;
        });
    EXPECT_TRUE(static_cast<bool>(w->lutProgressBlock()));
    EXPECT_TRUE(static_cast<bool>(w->lutDoneBlock()));

    const std::string good = Write("good.cube", fwtest::cubeText(2, Invert));
    // The size line is valid and the data after it is not, so the file gets past its header before
    // it fails.
    const std::string bad = Write("bad.cube", "LUT_3D_SIZE 2\ngarbage\n");
    // The third address is not a local file and gets no report. The work is then two files, which
    // gives the fractions 1/2 = 0.5 and 2/2 = 1.0 checked below.
    w->addLutFiles(
        {QUrl::fromLocalFile(QString::fromStdString(good)), QUrl::fromLocalFile(QString::fromStdString(bad)),
         QUrl(QStringLiteral("https://example.invalid/remote.cube"))},
        QStringLiteral("Batch"));
    ASSERT_TRUE(SpinUntil(
        [&] {
            std::lock_guard<std::mutex> guard(news->mutex);
            // The wait is for the done report and not for a number of progress reports, so both
            // result lists are filled by the time it ends.
            return news->dones == 1;
        },
        20000));
    {
        std::lock_guard<std::mutex> guard(news->mutex);
        ASSERT_EQ(news->progress.size(), 2u) << "one report per local file";
        EXPECT_EQ(news->imported, QStringList{QStringLiteral("Z-good")});
        EXPECT_EQ(news->failed.size(), 1);
        EXPECT_NEAR(news->fractions.back(), 1.0, 1e-9);
        EXPECT_NEAR(news->fractions.front(), 0.5, 1e-9);
        int succeeded = 0;
        for (const auto& [name, ok] : news->progress) {
            // Successes are counted without looking at their position, so the test does not depend
            // on which file is handled first.
            succeeded += ok ? 1 : 0;
        }
        EXPECT_EQ(succeeded, 1);
    }
    EXPECT_TRUE(LutMgr::instance().hasLut("Z-good"));

    // Released: its registration goes with it; a later import calls nothing of it.
    const int before = news->calls.load();
    // Releases the wrapper without clearing its callbacks first, since ending the registration is
    // meant to be part of its destruction.
    w.reset();
    auto other = Video();
    ASSERT_NE(other, nullptr);
    const std::string later = Write("later.cube", fwtest::cubeText(3, fwtest::swapRedBlue));
    // This wrapper has no callbacks of its own, so a rise in the count could come only from the
    // registration of the released one.
    other->addLutFiles({QUrl::fromLocalFile(QString::fromStdString(later))}, QString());
    ASSERT_TRUE(SpinUntil([] { return LutMgr::instance().hasLut("Z-later"); }, 20000));
    LutMgr::instance().stop();  // joins the import run, its news included
    EXPECT_EQ(news->calls.load(), before);
}

TEST_F(LutWrapper, ChangeNewsGoToTheLastRegisteredWrapperUntilItLetsGo) {
    auto first = Video();
    auto second = Video();
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // The callbacks capture these locals by reference, and the wrappers declared above are
    // destroyed after them. Both registrations therefore have to end before the test returns.
    std::atomic<int> firstCalls{0};
    std::atomic<int> secondCalls{0};
    std::mutex mutex;
    QString lastName;
    first->setLutChangeCallback([&](const QString&) { ++firstCalls; });
    second->setLutChangeCallback([&](const QString& name) {
        std::lock_guard<std::mutex> guard(mutex);
        // The name is stored before the counter goes up, so once the wait below sees the count,
        // the name is there to read.
        lastName = name;
        ++secondCalls;
    });
    // A LUT that is ready (an import builds it) is reported to the changed callback when asked for.
    const QString name = second->addLutFile(
        QString::fromStdString(Write("ready.cube", fwtest::cubeText(2, Invert))), QString());
    ASSERT_FALSE(name.isEmpty());
    // The import has already built this LUT, so the request succeeds at once and its news arrives
    // through the callback.
    ASSERT_TRUE(LutMgr::instance().requestLut(name.toStdString()));
    ASSERT_TRUE(SpinUntil([&] { return secondCalls.load() > 0; }, 10000));
    {
        std::lock_guard<std::mutex> guard(mutex);
        EXPECT_EQ(lastName, name);
    }
    EXPECT_EQ(firstCalls.load(), 0) << "the last registration wins";

    // The first wrapper's null block does not end the second's registration; the second's does.
    first->setLutChangeCallback(nullptr);
    // The counter is not zero any more, so the wait needs this value to tell a new report from the
    // earlier ones.
    const int seen = secondCalls.load();
    LutMgr::instance().requestLut(name.toStdString());
    ASSERT_TRUE(SpinUntil([&] { return secondCalls.load() > seen; }, 10000));
    second->setLutChangeCallback(nullptr);
    EXPECT_FALSE(static_cast<bool>(second->lutChangedBlock()));
    const int after = secondCalls.load();
    LutMgr::instance().requestLut(name.toStdString());
    // Stopping joins the manager's thread, so a report still on its way would have been counted
    // before the final comparison.
    LutMgr::instance().stop();
    EXPECT_EQ(secondCalls.load(), after);
    EXPECT_EQ(firstCalls.load(), 0);
}

}  // namespace
}  // namespace proptest
